// Who says a line of the date's speech bubble. Mostly the partner; a few lines belong to others the
// date meets (the train's attendant, a stranger or an old classmate in the café, a man who bumps
// into the player), and a screen reader names them (app/screen_reader.h: the terminal marks each
// line by who says it) so that no one takes them for the partner's.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace lumi {

class Resources;

struct OtherSpeaker {
  const char* scene;    // the wording's scene
  const char* key;      // the line's key in it
  const char* speaker;  // how a reader names who says it
};

// Every bubble line of the date that is not the partner's.
const std::vector<OtherSpeaker>& OtherSpeakers();

// Whether `line` is the wording `text` with its slots filled: {myName} and {yourName} by the
// names given, any {styleN} by any text.
bool FillsWording(std::string_view text, std::string_view line, const std::string& myName, const std::string& yourName);

// The one who says the bubble line `line` of the running date, or "" for the partner.
std::string SpeakerOf(const Resources& resources, std::string_view line);

}  // namespace lumi
