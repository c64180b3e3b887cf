/*
 * Turns lines of text into calls on the engine and answers each with a line of JSON. Run takes
 * lines from LineReader and passes them to Execute, which picks the command by its first word.
 * Frames advance only through RunFrames, which `frames`, `tap` and a `key` without a mode use; the
 * other commands act at once and leave the game standing still. Questions about objects go to the
 * inspector, and Shoot writes pictures through the function given to the session.
 */
#include "headless/headless.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "app/ad_sdk.h"
#include "app/data_dir.h"
#include "app/text.h"

namespace lumi {

using ojson = nlohmann::ordered_json;

namespace {

std::string Ok() { return R"({"ok": true})"; }
// An error is one short line: what it quotes of the command (a name, a target) is cut short.
constexpr std::size_t kMaxErrorCodePoints = 500;
// The limit counts code points, not bytes, so Korean text is not cut inside a character. The
// default dump throws on invalid UTF-8, hence the cleaning before it.
std::string Err(const std::string& m) {
  std::string t = text::Sanitize(m);
  if (text::CodePoints(t) > kMaxErrorCodePoints) t = text::Truncate(t, kMaxErrorCodePoints) + "…";
  return ojson{{"error", t}}.dump();
}

// The whole string must be a number: "12" passes, while "", "12x", "+5" and values beyond long
// long fail. Callers leave `v` unset, so it may be read only after true.
bool ParseInt(const std::string& s, long long& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

// Changes ASCII letters only, so the bytes of UTF-8 characters pass through untouched whatever the
// locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// Steps by a fixed time, so a run does not depend on the machine's speed, and stops early once the
// game has asked to quit.
void HeadlessSession::RunFrames(int n) {
  for (int i = 0; i < n && !engine_.QuitRequested(); ++i) engine_.Tick(Engine::kFixedStep);
}

// `quit` is written only by the `quit` command, so the caller must set it to false beforehand.
std::string HeadlessSession::Execute(const std::string& raw, bool& quit) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  std::istringstream in(line);
  std::string cmd;
  in >> cmd;
  // Keeps inner spaces, so names and texts may contain them. One separating space is dropped:
  // after `type X`, two spaces and `hi`, the text is " hi".
  auto rest_of_line = [&]() {
    std::string r;
    std::getline(in, r);
    if (!r.empty() && r[0] == ' ') r.erase(0, 1);
    return r;
  };
  // Commands that ran frames answer with the first rig error those frames left, even though the
  // frames themselves were run.
  auto after_frames = [&]() -> std::string {
    auto errors = engine_.TakeRigErrors();
    return errors.empty() ? Ok() : Err(errors.front());
  };

  if (cmd.empty()) return Err("empty command");
  if (cmd == "quit") {
    quit = true;
    return Ok();
  }
  if (cmd == "frames") {
    std::string n;
    in >> n;
    long long v;
    if (!ParseInt(n, v) || v < 0 || v > 10'000'000) return Err("frames needs a count from 0 to 10000000");
    RunFrames(static_cast<int>(v));
    return after_frames();
  }
  if (cmd == "tap") {
    std::string target = rest_of_line(), error;
    GameObject* o = inspector_.Resolve(target, error);
    if (!o) return Err(error);
    if (!Engine::Pressable(o)) return Err(target + " is not a button that can be pressed now");
    // As on a phone, a press lands on whatever is on top at the button's centre.
    WorldFrame f = ComputeWorldFrame(*o);
    // Half the size added to the minimum corner gives the centre: a corner at (-50, -20) with size
    // 100 by 40 gives (0, 0), which is then taken to canvas coordinates.
    Vec2 m = f.Min();
    Vec2 centre = f.ToCanvas({m.x + f.size.x / 2, m.y + f.size.y / 2});
    GameObject* top = engine_.HitTest(centre);
    bool inside = false;
    // Climbing from the object hit lets a child of the button, such as its label, count as the
    // button. When nothing is hit at all, the press still goes ahead.
    for (GameObject* p = top; p; p = p->parent()) inside = inside || p == o;
    if (top && !inside) return Err(target + " is covered by " + top->Path());
    // After the first frame `o` is not used again: the release goes to whatever the engine then
    // holds as pressed, since a frame may change the scene.
    engine_.PointerDown(o);
    RunFrames(1);
    engine_.PointerUp(engine_.PressedObject());
    RunFrames(1);
    return after_frames();
  }
  if (cmd == "type") {
    std::string target, error;
    in >> target;
    std::string textv = rest_of_line();
    GameObject* o = inspector_.Resolve(target, error);
    if (!o) return Err(error);
    if (!o->input) return Err(target + " is not a text field");
    if (!o->activeInHierarchy()) return Err(target + " is a text field that is not shown now");
    // An unfinished composition is dropped first, so that it does not linger beside the new text.
    // A missing text empties the field.
    o->input->composition.clear();
    o->input->SetText(textv);
    return Ok();
  }
  if (cmd == "key") {
    std::string name, mode;
    in >> name >> mode;
    if (name.empty()) return Err("key needs a name");
    name = Lower(name);
    if (!IsKeyName(name)) return Err("unknown key " + name + "; the keys are " + KeyNameList());
    // Without a mode the key gets a frame down and a frame up. With `down` no frame runs, so the
    // key stays held through later commands until `up`.
    if (mode.empty()) {
      engine_.KeyDown(name);
      RunFrames(1);
      engine_.KeyUp(name);
      RunFrames(1);
      return after_frames();
    }
    if (mode == "down")
      engine_.KeyDown(name);
    else if (mode == "up")
      engine_.KeyUp(name);
    else
      return Err("key NAME [down|up]");
    return Ok();
  }
  if (cmd == "dump") return inspector_.Dump();
  if (cmd == "prefs") return inspector_.Prefs();
  if (cmd == "net") {
    std::string v;
    in >> v;
    if (v == "on")
      engine_.SetOffline(false);
    else if (v == "off")
      engine_.SetOffline(true);
    else
      return Err("net on|off");
    return Ok();
  }
  if (cmd == "date") {
    std::string v;
    in >> v;
    LocalDate d;
    if (!ParseDate(v, d)) return Err("date YYYY-MM-DD");
    engine_.SetDate(d);
    return Ok();
  }
  if (cmd == "screen") {
    std::string w, h;
    in >> w >> h;
    long long wv, hv;
    if (!ParseInt(w, wv) || !ParseInt(h, hv)) return Err("screen W H");
    if (wv < kMinScreenSide || hv < kMinScreenSide || wv > kMaxScreenSide || hv > kMaxScreenSide)
      return Err("screen W H: each side from " + std::to_string(kMinScreenSide) + " to " +
                 std::to_string(kMaxScreenSide) + " pixels, as the window takes");
    engine_.SetScreen(static_cast<int>(wv), static_cast<int>(hv));
    return Ok();
  }
  if (cmd == "seed") {
    std::string v;
    in >> v;
    long long s;
    if (!ParseInt(v, s) || s < 0 || s > 0xFFFFFFFFLL) return Err("seed N");
    engine_.Seed(static_cast<uint32_t>(s));
    return Ok();
  }
  if (cmd == "rig") {
    std::vector<int> values;
    std::string v;
    // Every word is parsed before the engine sees the list, so one bad value changes nothing. No
    // words at all pass an empty list.
    while (in >> v) {
      long long x;
      if (!ParseInt(v, x) || x < INT32_MIN || x > INT32_MAX) return Err("rig takes integers");
      values.push_back(static_cast<int>(x));
    }
    engine_.Rig(values);
    return Ok();
  }
  if (cmd == "ad") {
    std::string v;
    in >> v;
    if (v != "close") return Err("ad close");
    engine_.ads().CloseInterstitial();
    return Ok();
  }
  if (cmd == "shot") {
    std::string file = rest_of_line(), error;
    if (!shot_) return Err("screenshots need --render");
    if (file.empty()) return Err("shot FILE");
    if (!Shoot(file, error)) return Err(error);
    return Ok();
  }
  return Err("unknown command " + cmd);
}

// The picture is drawn into a file of our own first and then copied with every write checked:
// the drawing library does not report a short write, so a full disk would otherwise leave an
// empty file behind an answer of success.
bool HeadlessSession::Shoot(const std::string& file, std::string& error) {
  std::error_code ec;
  TempDir temp;
  if (temp.path().empty()) {
    error = "cannot write " + file + ": no temporary folder for the picture";
    return false;
  }
  std::filesystem::path drawn = temp.path() / "shot.png";
  if (!shot_(engine_, drawn.string(), error)) return false;
  std::FILE* in = std::fopen(drawn.c_str(), "rb");
  // On failure file_size returns its largest value, not 0, so `ec` has to be tested after the call
  // as well.
  if (!in || std::filesystem::file_size(drawn, ec) == 0 || ec) {
    if (in) std::fclose(in);
    error = "cannot write " + file + ": the picture could not be drawn to a file";
    return false;
  }
  // Opening with "wb" empties an existing file, so it waits until the picture is drawn; a failed
  // drawing leaves the old file as it was.
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    error = "cannot write " + file + ": " + std::strerror(errno);
    std::fclose(in);
    return false;
  }
  char buf[1 << 16];
  std::size_t n;
  bool ok = true;
  // Holds the errno of the first step that failed; the later checks ask for `ok`, so they cannot
  // overwrite it.
  int why = 0;
  while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0)
    if (std::fwrite(buf, 1, n, out) != n) ok = false, why = errno;
  if (ok && std::ferror(in)) ok = false, why = EIO;
  if (ok && std::fflush(out) != 0) ok = false, why = errno;
  // Closed in any case to release the file, but its error counts only when nothing failed earlier.
  if (std::fclose(out) != 0 && ok) ok = false, why = errno;
  std::fclose(in);
  if (!ok) {
    error = "cannot write " + file + ": " + std::strerror(why ? why : EIO);
    // A picture cut short is worse than none; a device such as /dev/full is left alone.
    if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
    return false;
  }
  return true;
}

// Joins chunks until a newline or the end of input. A line of 70000 characters comes as 65535, as
// getline keeps a byte for the terminator, and then 4465 with the newline counted but not stored.
bool LineReader::Next(std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  bool any = false;
  char buf[kChunk];
  for (;;) {
    in_.getline(buf, sizeof buf);
    std::size_t got = static_cast<std::size_t>(in_.gcount());
    bool filled = in_.fail() && !in_.eof();  // a chunk without the end of the line
    bool at_end = in_.eof();
    // Characters stored (the newline, when there was one, was counted but not stored).
    std::size_t stored = filled || at_end ? got : got - 1;
    if (got > 0) any = true;
    if (!too_long) {
      if (line.size() + stored > max_) {
        too_long = true;
        // Swapping with an empty string releases the memory, which clear() need not do. Reading
        // goes on to the newline, so the next call starts on a fresh line.
        std::string().swap(line);
      } else {
        line.append(buf, stored);
      }
    }
    if (filled) {
      // A full chunk sets the fail bit, and getline would read nothing more while it stands.
      in_.clear();
      continue;
    }
    if (at_end) {
      // Only the end-of-input bit stays. A last line without a newline is still returned, and the
      // call after it reads nothing and gives false.
      in_.clear(std::ios::eofbit);
      return any;
    }
    return true;
  }
}

int HeadlessSession::Run(std::istream& in, std::ostream& out) {
  LineReader reader(in);
  std::string line;
  bool quit = false, too_long = false;
  while (!quit && reader.Next(line, too_long)) {
    if (too_long)
      out << Err("the command is longer than " + std::to_string(LineReader::kMaxLine >> 20) + " MiB; it was not run")
          << '\n';
    else
      out << Execute(line, quit) << '\n';
    // A program driving the game through a pipe waits for this answer before it sends more. The
    // quit check comes afterwards, so the command that ended the game is answered too.
    out.flush();
    if (engine_.QuitRequested()) break;
  }
  return 0;
}

}  // namespace lumi
