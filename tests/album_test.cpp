// The album: pictures and places unlocked the moment a date shows them (kept across a kill), the
// endings table after whole dates, the popup on the main menu, and the developer wipe.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "album/AlbumPages.h"
#include "album/album_store.h"
#include "app/prefs.h"
#include "date_fixture.h"
#include "protocol_client.h"
#include "reliability.h"

namespace lumi {
namespace {

using nlohmann::json;
using testing::DateTest;
using testing::Partner;
using testing::Who;

class AlbumStoreTest : public testing::SceneTest {};

TEST_F(AlbumStoreTest, AnEntryIsSeenOnceWithTheDayItWasFirstSeen) {
  engine.SetDate({2026, 3, 7});
  EXPECT_EQ(album::CountSeen(album::Kind::Photo), 0);
  EXPECT_TRUE(album::See(album::Kind::Photo, 48));
  EXPECT_TRUE(album::See(album::Kind::Place, 0));
  engine.SetDate({2027, 1, 2});
  EXPECT_FALSE(album::See(album::Kind::Photo, 48));  // seen again: the first day stays
  EXPECT_TRUE(album::See(album::Kind::Photo, 3));
  for (int bad : {-1, album::kPhotos, 1000}) EXPECT_FALSE(album::See(album::Kind::Photo, bad));

  const auto photos = album::Load(album::Kind::Photo);
  ASSERT_EQ(photos.size(), static_cast<std::size_t>(album::kPhotos));
  EXPECT_TRUE(photos[48].seen);
  EXPECT_EQ(std::tie(photos[48].year, photos[48].month, photos[48].day), std::make_tuple(2026, 3, 7));
  EXPECT_EQ(std::tie(photos[3].year, photos[3].month, photos[3].day), std::make_tuple(2027, 1, 2));
  EXPECT_FALSE(photos[0].seen);
  EXPECT_EQ(album::CountSeen(album::Kind::Photo), 2);
  EXPECT_EQ(album::CountSeen(album::Kind::Place), 1);
  // The stored form: one character and eight digits an entry.
  const std::string bits = engine.prefs().GetString(album::kPhotosKey);
  EXPECT_EQ(bits.size(), static_cast<std::size_t>(album::kPhotos));
  EXPECT_EQ(bits.substr(0, 4), "0001");
  EXPECT_EQ(engine.prefs().GetString(album::kPhotoDaysKey).substr(3 * 8, 8), "20270102");
  EXPECT_EQ(engine.prefs().GetString(album::kPlacesKey), "1" + std::string(album::kPlaces - 1, '0'));
}

// A damaged entry reads as "not yet" where it cannot be read, and seeing more keeps the rest.
TEST_F(AlbumStoreTest, DamagedEntriesLoseOnlyWhatCannotBeRead) {
  struct Case {
    const char* bits;
    const char* days;
    std::vector<int> seen;
  };
  const Case cases[] = {
      {"", "", {}},
      {"01", "0000000020250101", {1}},                                       // short: the rest not yet
      {"1x1", "2025010xzzzzzzzz20250303", {0, 2}},                           // a bad mark; a day that is no day
      {"11111111111111111111111111111111111111111111111111111111", "", {}},  // too long: the first 49 count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    engine.prefs().SetString(album::kPhotosKey, c.bits);
    engine.prefs().SetString(album::kPhotoDaysKey, c.days);
    auto photos = album::Load(album::Kind::Photo);
    std::vector<int> seen;
    for (int i = 0; i < album::kPhotos; ++i)
      if (photos[static_cast<std::size_t>(i)].seen) seen.push_back(i);
    if (std::string(c.bits).size() > 49)
      EXPECT_EQ(seen.size(), 49u);
    else
      EXPECT_EQ(seen, c.seen);
    if (c.seen == std::vector<int>{0, 2}) {
      EXPECT_EQ(photos[0].year, 0);  // no day to show
      EXPECT_EQ(photos[2].year, 2025);
    }
    album::See(album::Kind::Photo, 40);
    photos = album::Load(album::Kind::Photo);
    EXPECT_TRUE(photos[40].seen);
    for (int i : seen) EXPECT_TRUE(photos[static_cast<std::size_t>(i)].seen) << i;
  }
}

TEST_F(AlbumStoreTest, EndingsKeepEveryGradeReachedAndTheBest) {
  EXPECT_EQ(album::CountEndings(album::LoadEndings()), 0);
  EXPECT_TRUE(album::RecordEnding(0, 0, 1));
  EXPECT_FALSE(album::RecordEnding(0, 0, 1));  // the same ending again is not new
  EXPECT_TRUE(album::RecordEnding(0, 0, 3));
  EXPECT_TRUE(album::RecordEnding(0, 0, 0));
  EXPECT_TRUE(album::RecordEnding(5, 5, 2));
  for (auto [t, v, g] : {std::tuple{-1, 0, 0}, {6, 0, 0}, {0, album::kVenues, 0}, {0, 0, 4}})
    EXPECT_FALSE(album::RecordEnding(t, v, g));
  const album::Endings e = album::LoadEndings();
  EXPECT_EQ(album::Best(e[0][0]), 3);
  EXPECT_EQ(album::Best(e[5][5]), 2);
  EXPECT_EQ(album::Best(e[1][0]), -1);
  EXPECT_EQ(album::CountEndings(e), 4);
  EXPECT_EQ(engine.prefs().GetString(album::kEndingsKey), "b" + std::string(34, '0') + "4");
  // Every venue can end well or badly; the ordinary grade only where a script gives it.
  EXPECT_EQ(album::ReachableCount(), 6 * (4 * 4 + 2 * 3));
  EXPECT_FALSE(album::Reachable(4, 1));
  EXPECT_TRUE(album::Reachable(5, 3));
}

// The endings as first stored (six venues, type-major) read and write the same with any number of
// venues: those after the sixth take six digits each, after the first 36; digits of venues this
// build does not know are kept.
TEST_F(AlbumStoreTest, TheEndingsKeepTheirFirstFormAndVenuesAfterTheSixthFollowIt) {
  const std::tuple<int, int, std::size_t> digits[] = {{0, 0, 0},  {0, 5, 5},  {1, 0, 6},  {5, 5, 35},
                                                      {0, 6, 36}, {5, 6, 41}, {0, 7, 42}, {3, 7, 45}};
  for (auto [t, v, at] : digits) EXPECT_EQ(album::EndingDigit(t, v), at) << t << " " << v;
  const std::string later = std::string(36, '0') + "f00000" + "800000";  // two venues more
  engine.prefs().SetString(album::kEndingsKey, later);
  EXPECT_TRUE(album::RecordEnding(5, 5, 0));
  const std::string now = engine.prefs().GetString(album::kEndingsKey);
  ASSERT_GE(now.size(), later.size());
  EXPECT_EQ(now[35], '1');
  EXPECT_EQ(now.substr(36, 12), later.substr(36, 12)) << "what a later build stored is kept";
}

// The album's venues are the places of the room's panel, in the table's order, each named by its
// wording; a date that chose no place has none.
TEST_F(AlbumStoreTest, TheVenuesAreThePlacesOfTheRoomsPanel) {
  const struct {
    date::Choice chosen;
    int venue;
  } cases[] = {{{"MyRoomScene/15.labels", 0}, 0},
               {{"MyRoomScene/15.labels", 1}, 1},
               {{"MyRoomScene/15.labels", 2}, 2},
               {{"MyRoomScene/15.labels", 4}, 3},
               {{"MyRoomScene/15.labels", 5}, 4},
               {{"MyRoomScene/17.seaPlace", date::kSeaPlace}, 5},
               {{"MyRoomScene/15.labels", 99}, -1},
               {{"MyRoomScene/4.labels", 0}, -1},
               {{}, -1}};
  for (const auto& c : cases) {
    date::DateState s;
    s.chosen[2] = c.chosen;
    EXPECT_EQ(album::VenueOf(s), c.venue) << c.chosen.panel << " " << int{c.chosen.option};
  }
  const char* const words[] = {"영화관", "놀이공원", "노래방", "워터파크", "야구장", "바다"};
  for (int v = 0; v < 6; ++v) EXPECT_EQ(album::VenueWord(v), words[v]);
  EXPECT_EQ(album::VenueWord(album::kVenues), "");
}

// ------------------------------------------------------------------ whole dates

// Plays a date from the room to the end buttons, going to `venue` (the room's label for it) and
// taking each panel's options in turn, so that a panel that opens again gets another answer.
class AlbumDateTest : public DateTest {
 protected:
  void PlayTo(const std::string& venue, std::set<std::string>& backgrounds, std::set<std::string>& photos) {
    std::map<std::string, int> times;
    for (int i = 0; i < 600; ++i) {
      Settle();
      if (HasFatalFailure()) return;
      if (dm->NowBackground->sprite) backgrounds.insert(dm->NowBackground->sprite->key);
      if (const std::string p = Picture(); p.rfind("event/", 0) == 0) photos.insert(p);
      if (dm->EndButton->activeInHierarchy()) return;
      if (OpenPanel()) {
        const auto labels = PanelLabels();
        std::string key;
        for (auto& l : labels) key += l + "|";
        const bool room = std::find(labels.begin(), labels.end(), venue) != labels.end();
        Pick(room ? venue : labels[static_cast<std::size_t>(times[key]++) % labels.size()]);
      } else if (dm->Result->activeInHierarchy()) {
        Tap("Canvas/GameView/Result");
      } else {
        Press();
      }
      if (HasFatalFailure()) return;
    }
    FAIL() << "the date did not end";
  }
  GameObject* Badge() { return dm->EndButton->Child("NewEnding"); }
};

TEST_F(AlbumDateTest, DatesOfTwoVenuesFillTheirRowsAndUnlockWhatTheyShowed) {
  struct Case {
    Partner partner;
    const char* venue;
    int type, venueColumn;
  };
  const Case cases[] = {
      {Who("지수", "서준", "남_귀여움/서준", 1, true), "영화관", 0, 0},
      {Who("민호", "서연", "여_청순함/서연", 2, false), "워터파크", 4, 3},
  };
  std::set<std::tuple<int, int, int>> reached;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.venue);
    // The same date played again may end the same way (no notice) or another (a new one).
    for (int round = 0; round < 3; ++round) {
      const album::Endings before = album::LoadEndings();
      Open(Fit(c.partner));
      std::set<std::string> backgrounds, photos;
      PlayTo(c.venue, backgrounds, photos);
      if (HasFatalFailure()) return;
      int grade = -1;
      for (int g = 0; g < album::kGrades; ++g)
        if (dm->ResultText->text == album::GradeWord(g)) grade = g;
      ASSERT_GE(grade, 0) << dm->ResultText->text;
      const auto t = static_cast<std::size_t>(c.type), v = static_cast<std::size_t>(c.venueColumn);
      const album::Endings after = album::LoadEndings();
      EXPECT_TRUE((after[t][v] >> grade) & 1) << "the ending is not recorded";
      const bool fresh = !((before[t][v] >> grade) & 1);
      EXPECT_EQ(reached.insert({c.type, c.venueColumn, grade}).second, fresh);
      EXPECT_EQ(Badge() && Badge()->activeInHierarchy(), fresh);
      if (fresh) {
        EXPECT_EQ(Badge()->label->text, "새 엔딩!");
      }

      const auto places = album::Load(album::Kind::Place);
      const auto pictures = album::Load(album::Kind::Photo);
      EXPECT_GE(backgrounds.size(), 8u);
      for (const std::string& b : backgrounds) EXPECT_TRUE(places[std::stoul(b.substr(3))].seen) << b;
      for (const std::string& p : photos) EXPECT_TRUE(pictures[std::stoul(p.substr(6))].seen) << p;
    }
  }
  // Nothing else in the table: only the endings these dates reached.
  const album::Endings e = album::LoadEndings();
  EXPECT_EQ(album::CountEndings(e), static_cast<int>(reached.size()));
  for (int t = 0; t < album::kTypes; ++t)
    for (int v = 0; v < album::kVenues; ++v)
      if (!((t == 0 && v == 0) || (t == 4 && v == 3))) {
        EXPECT_EQ(e[static_cast<std::size_t>(t)][static_cast<std::size_t>(v)], 0) << t << v;
      }
}

// ------------------------------------------------------------------ the game process

std::string PrefString(const json& prefs, const std::string& key) {
  auto& entries = prefs["entries"];
  return entries.contains(key) ? entries[key]["value"].get<std::string>() : "";
}

// The game is killed the moment a place and then an event picture are on the screen; the next
// start finds both unlocked.
TEST(AlbumProcess, WhatWasOnScreenIsUnlockedWhenTheGameIsKilled) {
  TempDir data;
  {
    lumi::testing::ProtocolClient game({"--seed", "3", "--scene", "데이트하기"}, data.path().string());
    ASSERT_EQ(game.Send("frames 2"), json({{"ok", true}}));
    json d = game.Send("dump");
    const json* bg = testing::ByRef(d, "DateManager.NowBackground");
    ASSERT_NE(bg, nullptr);
    ASSERT_EQ(bg->value("sprite", ""), "bg/19");  // the player's room (partner a woman)
    game.Kill();
  }
  lumi::testing::ProtocolClient again({"--seed", "3"}, data.path().string());
  const json prefs = again.Send("prefs");
  const std::string places = PrefString(prefs, album::kPlacesKey);
  ASSERT_EQ(places.size(), static_cast<std::size_t>(album::kPlaces));
  EXPECT_EQ(places[19], '1');
  EXPECT_EQ(PrefString(prefs, album::kPlaceDaysKey).size(), static_cast<std::size_t>(album::kPlaces) * 8);
}

// The developer wipe (F12 in developer mode) clears the album too.
TEST(AlbumProcess, TheDeveloperWipeClearsTheAlbum) {
  TempDir data;
  {
    lumi::testing::ProtocolClient game({"--seed", "3", "--scene", "데이트하기"}, data.path().string());
    ASSERT_EQ(game.Send("frames 2"), json({{"ok", true}}));
    ASSERT_FALSE(PrefString(game.Send("prefs"), album::kPlacesKey).empty());
  }
  lumi::testing::ProtocolClient game({"--seed", "3", "--dev"}, data.path().string());
  ASSERT_EQ(game.Send("frames 5"), json({{"ok", true}}));
  ASSERT_EQ(game.Send("key f12"), json({{"ok", true}}));
  ASSERT_EQ(game.Send("frames 2"), json({{"ok", true}}));
  const json prefs = game.Send("prefs");
  for (const char* key :
       {album::kPhotosKey, album::kPhotoDaysKey, album::kPlacesKey, album::kPlaceDaysKey, album::kEndingsKey})
    EXPECT_FALSE(prefs["entries"].contains(key)) << key;
}

// ------------------------------------------------------------------ the popup

class AlbumPopupTest : public testing::SceneTest {
 protected:
  void Open() {
    LoadNow("메인화면");
    Frames(2);
    pages = engine.FindComponent<AlbumPages>();
    ASSERT_NE(pages, nullptr);
    GameObject* news = engine.FindPath("Canvas/NewAppPopUp");
    if (news) news->SetActive(false);
    Tap("Canvas/AlbumButton");
    ASSERT_TRUE(Active("Canvas/AlbumPopUp"));
  }
  std::string Text(const std::string& path) { return At(path)->label->text; }
  static constexpr const char* kCard = "Canvas/AlbumPopUp/Card/";
  AlbumPages* pages = nullptr;
};

TEST_F(AlbumPopupTest, ThePagesShowWhatWasSeenAndTheFullViewItsCaptionAndDay) {
  engine.SetDate({2026, 12, 24});
  album::See(album::Kind::Photo, 1);
  album::See(album::Kind::Photo, 39);  // after the unused picture 38: position 38 of the list
  album::See(album::Kind::Place, 7);
  Open();
  EXPECT_EQ(Text(std::string(kCard) + "Counter"), "사진 2/48 · 장소 1/32");
  EXPECT_EQ(Text(std::string(kCard) + "Pager/PageText"), "1 / 4");
  GameObject* locked = At(std::string(kCard) + "Grid/Cell1");
  GameObject* seen = At(std::string(kCard) + "Grid/Cell2");
  EXPECT_TRUE(locked->Child("Lock")->activeSelf());
  EXPECT_FALSE(Engine::Pressable(locked));
  EXPECT_FALSE(seen->Child("Lock")->activeSelf());
  EXPECT_EQ(seen->Child("Picture")->image->sprite->key, "event/01");
  EXPECT_EQ(seen->button->caption, "물보라에 흠뻑 젖은 후룸라이드");

  Tap(std::string(kCard) + "Grid/Cell2");
  ASSERT_TRUE(Active("Canvas/AlbumPopUp/Viewer"));
  EXPECT_EQ(Text("Canvas/AlbumPopUp/Viewer/Card/Caption"), "물보라에 흠뻑 젖은 후룸라이드");
  EXPECT_EQ(Text("Canvas/AlbumPopUp/Viewer/Card/Day"), "처음 본 날 2026년 12월 24일");
  // The full view steps over what is not seen yet, round the list.
  Tap("Canvas/AlbumPopUp/Viewer/Card/Next");
  EXPECT_EQ(At("Canvas/AlbumPopUp/Viewer/Card/Picture")->image->sprite->key, "event/39");
  Tap("Canvas/AlbumPopUp/Viewer/Card/Next");
  EXPECT_EQ(At("Canvas/AlbumPopUp/Viewer/Card/Picture")->image->sprite->key, "event/01");
  Tap("Canvas/AlbumPopUp/Viewer/Card/CloseButton");
  EXPECT_FALSE(Active("Canvas/AlbumPopUp/Viewer"));

  // The pages go round; the last page of pictures is full, the last of places has eight.
  Tap(std::string(kCard) + "Pager/Prev");
  EXPECT_EQ(Text(std::string(kCard) + "Pager/PageText"), "4 / 4");
  EXPECT_FALSE(At(std::string(kCard) + "Grid/Cell3")->Child("Lock")->activeSelf());  // picture 39
  Tap(std::string(kCard) + "Tabs/PlaceTab");
  Tap(std::string(kCard) + "Pager/Prev");
  EXPECT_EQ(Text(std::string(kCard) + "Pager/PageText"), "3 / 3");
  EXPECT_TRUE(Active(std::string(kCard) + "Grid/Cell8"));
  EXPECT_FALSE(Active(std::string(kCard) + "Grid/Cell9"));

  // Escape closes the full view first, then the album.
  Tap(std::string(kCard) + "Pager/Next");
  Tap(std::string(kCard) + "Grid/Cell8");
  ASSERT_TRUE(Active("Canvas/AlbumPopUp/Viewer"));
  EXPECT_EQ(Text("Canvas/AlbumPopUp/Viewer/Card/Caption"), "둘만의 노래방");
  for (const char* closed : {"Canvas/AlbumPopUp/Viewer", "Canvas/AlbumPopUp"}) {
    engine.KeyDown("escape");
    Frames(3);
    engine.KeyUp("escape");
    Frames(1);
    EXPECT_FALSE(Active(closed)) << closed;
  }
}

TEST_F(AlbumPopupTest, TheEndingsPageShowsTheBestGradeOfEachTypeAndVenue) {
  album::RecordEnding(0, 0, 0);
  album::RecordEnding(0, 0, 3);
  album::RecordEnding(4, 3, 1);
  Open();
  Tap(std::string(kCard) + "Tabs/EndingTab");
  EXPECT_FALSE(Active(std::string(kCard) + "Grid"));
  EXPECT_EQ(Text(std::string(kCard) + "Counter"), "찾은 엔딩 3/132");
  // The men on the first page, the women on the second.
  EXPECT_EQ(Text(std::string(kCard) + "Pager/PageText"), "1 / 2");
  EXPECT_TRUE(Active(std::string(kCard) + "Endings/Type1"));
  EXPECT_FALSE(Active(std::string(kCard) + "Endings/Type5"));
  EXPECT_EQ(Text(std::string(kCard) + "Endings/Type1/Venue1/Grade"), "대만족");
  EXPECT_EQ(Text(std::string(kCard) + "Endings/Type1/Name"), "귀여운 남자");
  Tap(std::string(kCard) + "Pager/Next");
  EXPECT_FALSE(Active(std::string(kCard) + "Endings/Type1"));
  EXPECT_EQ(Text(std::string(kCard) + "Endings/Type5/Venue4/Grade"), "보통");
  EXPECT_EQ(Text(std::string(kCard) + "Endings/Type5/Venue5/Grade"), "?");
  // A row pressed counts the endings found with its type.
  Tap(std::string(kCard) + "Endings/Type5");
  EXPECT_EQ(Text(std::string(kCard) + "Endings/Detail"), "청순한 여자와 찾은 엔딩 1/22");
  Tap(std::string(kCard) + "Endings/Type6");
  EXPECT_EQ(Text(std::string(kCard) + "Endings/Detail"), "섹시한 여자와 찾은 엔딩 0/22");
  Tap(std::string(kCard) + "Pager/Next");
  Tap(std::string(kCard) + "Endings/Type1");
  EXPECT_EQ(Text(std::string(kCard) + "Endings/Detail"), "귀여운 남자와 찾은 엔딩 2/22");
}

// The arrows move the focus over the grid to the nearest entry that way, skipping what is not
// seen yet; Enter opens the full view of the one focused.
TEST_F(AlbumPopupTest, TheArrowsWalkTheGridAndEnterOpensThePicture) {
  for (int seen : {0, 2, 4, 5}) album::See(album::Kind::Photo, seen);  // cells 1, 3, 5 and 6
  Open();
  auto key = [&](const char* k) {
    engine.KeyDown(k);
    Frames(1);
    engine.KeyUp(k);
    Frames(1);
  };
  auto focus = [&] { return engine.KeyboardFocus() ? engine.KeyboardFocus()->Path() : std::string(); };
  const std::string grid = std::string(kCard) + "Grid/";
  key("down");  // no focus yet: the first button in reading order
  EXPECT_EQ(focus(), std::string(kCard) + "Tabs/PhotoTab");
  const std::pair<const char*, std::string> walk[] = {{"down", grid + "Cell1"},
                                                      {"right", grid + "Cell3"},  // over cell 2, not seen yet
                                                      {"down", grid + "Cell6"},
                                                      {"left", grid + "Cell5"},
                                                      {"up", grid + "Cell1"}};
  for (auto& [k, want] : walk) {
    key(k);
    EXPECT_EQ(focus(), want) << k;
  }
  key("return");
  Frames(1);
  ASSERT_TRUE(Active("Canvas/AlbumPopUp/Viewer"));
  EXPECT_EQ(At("Canvas/AlbumPopUp/Viewer/Card/Picture")->image->sprite->key, "event/00");
}

// Every picture and place the album lists has a caption in the wording file.
TEST(AlbumContent, EveryListedEntryHasACaption) {
  std::ifstream in(std::string(LUMICEL_SOURCE_DIR) + "/content/text/album.json");
  const json doc = json::parse(in);
  for (auto [kind, key, count] :
       {std::tuple{album::Kind::Photo, "photos", album::kPhotos}, {album::Kind::Place, "places", album::kPlaces}}) {
    ASSERT_EQ(doc[key].size(), static_cast<std::size_t>(count)) << key;
    std::set<std::string> distinct;
    for (int i : AlbumPages::Listed(kind)) {
      const std::string c = doc[key][static_cast<std::size_t>(i)];
      EXPECT_FALSE(c.empty()) << key << " " << i;
      EXPECT_TRUE(distinct.insert(c).second) << key << " " << i << ": " << c;
    }
  }
}

}  // namespace
}  // namespace lumi
