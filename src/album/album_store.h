// What the album remembers: the event pictures and places a player has seen in a date (with the
// day each was first seen) and the endings reached. All of it lives in the preference store under
// keys of its own, written the moment a picture is on screen or a date is graded:
//   "앨범사진"     string, one character a ChiceImage entry: '1' seen, '0' not yet
//   "앨범사진날짜"  string, eight digits (YYYYMMDD) a ChiceImage entry, "00000000" not yet
//   "앨범장소"     the same for the BackgroundImage entries
//   "앨범장소날짜"
//   "앨범엔딩"    string of hexadecimal digits, one a partner type and venue: the grades reached
//                     there, bit 0 아쉬움, 1 보통, 2 만족, 3 대만족. The first six venues
//                     type-major (36 digits, as first stored), then six digits, one a type, for
//                     each venue after them.
// A damaged or short entry reads as "not yet" where it cannot be read; nothing already seen is
// lost by reading it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "date/places.h"

namespace lumi::album {

inline constexpr int kPhotos = 49;
inline constexpr int kPlaces = 32;
inline constexpr int kTypes = 6;  // 남_귀여움, 남_다정함, 남_씩씩함, 여_귀여움, 여_청순함, 여_섹시함
// The places of a date (date/places.h), in their order: cinema, amusement park, singing room,
// water park, baseball, seaside, and any added after them.
inline constexpr int kVenues = date::kPlaceCount;
inline constexpr int kGrades = 4;  // 아쉬움, 보통, 만족, 대만족 (worst to best)

inline constexpr const char* kPhotosKey = "앨범사진";
inline constexpr const char* kPhotoDaysKey = "앨범사진날짜";
inline constexpr const char* kPlacesKey = "앨범장소";
inline constexpr const char* kPlaceDaysKey = "앨범장소날짜";
inline constexpr const char* kEndingsKey = "앨범엔딩";

enum class Kind { Photo, Place };

struct Entry {
  bool seen = false;
  int year = 0, month = 0, day = 0;  // the day first seen (0 when unknown)
};

// The entries of one kind as stored (kPhotos or kPlaces of them).
std::vector<Entry> Load(Kind kind);
int CountSeen(Kind kind);
// Marks an entry seen, today, if it was not yet. Returns true when it is newly seen. Out-of-range
// indices are ignored.
bool See(Kind kind, int index);

// Ending grades, worst to best, as the album shows them.
const char* GradeWord(int grade);  // "아쉬움", "보통", "만족", "대만족"
std::string VenueWord(int venue);  // "영화관", … (the place's "place.album" in its wording)
const char* TypeWord(int type);    // "귀여운 남자", …

// The row of a partner: 0..5 from the date's partner (Male, yourType 1..3); -1 when unknown.
int TypeRow(bool male, int yourType);
// The venue a date went to, from the room's choice of place; -1 when none was made.
int VenueOf(const date::DateState& s);
// Whether a grade can be reached at a venue at all (the ordinary grade needs a venue whose
// script sets it).
bool Reachable(int venue, int grade);
int ReachableCount();

// Where the digit of a type and venue is in the stored "앨범엔딩".
std::size_t EndingDigit(int type, int venue);
// Bit g set: grade g reached, per type and venue.
using Endings = std::array<std::array<uint8_t, kVenues>, kTypes>;
Endings LoadEndings();
int CountEndings(const Endings& e);
// The best grade reached at a cell, or -1.
int Best(uint8_t cell);
// Records an ending; returns true when this type, venue and grade had not been reached before.
bool RecordEnding(int type, int venue, int grade);
// The date's own ending: its partner, venue and grade (the date engine's grade order: pity,
// ordinary, great, good). Returns true when it is a new ending.
bool RecordDate(const date::DateState& s, int engineGrade);

}  // namespace lumi::album

namespace lumi {
class GameObject;
}

namespace lumi::album {
// What a restored date screen shows is seen too.
void SeeScreen(int background, int photo);
// The small "새 엔딩!" badge on a finished date's end buttons (made once, shown from then on).
void ShowNewEnding(GameObject* endButtons);
}  // namespace lumi::album
