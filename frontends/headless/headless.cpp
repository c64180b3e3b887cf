#include "headless/headless.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <istream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "app/ad_sdk.h"
#include "app/data_dir.h"
#include "app/scene.h"
#include "app/text.h"

namespace lumi {

using ojson = nlohmann::ordered_json;

namespace {

// Floats as their shortest decimal form (0.6, not 0.6000000238418579).
double Num(float f) {
  char buf[32];
#if defined(__EMSCRIPTEN__)
  // The web toolchain's library has no floating-point to_chars: the shortest %g that reads back.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    if (static_cast<float>(std::strtod(buf, nullptr)) == f) break;
  }
#else
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  *r.ptr = '\0';
#endif
  return std::strtod(buf, nullptr);
}
ojson Vec(Vec3 v) { return ojson::array({Num(v.x), Num(v.y), Num(v.z)}); }
ojson Col(Color c) { return ojson::array({Num(c.r), Num(c.g), Num(c.b), Num(c.a)}); }

std::string Ok() { return R"({"ok": true})"; }
// An error is one short line: what it quotes of the command (a name, a target) is cut short.
constexpr std::size_t kMaxErrorCodePoints = 500;
std::string Err(const std::string& m) {
  std::string t = text::Sanitize(m);
  if (text::CodePoints(t) > kMaxErrorCodePoints) t = text::Truncate(t, kMaxErrorCodePoints) + "…";
  return ojson{{"error", t}}.dump();
}

bool ParseInt(const std::string& s, long long& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

template <typename T>
void AddDropped(ojson& log, const char* what, const std::pair<std::vector<T>, std::size_t>& taken) {
  if (taken.second > 0) log.push_back("(" + std::to_string(taken.second) + " more " + what + " were not recorded)");
}
}  // namespace

void HeadlessSession::RunFrames(int n) {
  for (int i = 0; i < n && !engine_.QuitRequested(); ++i) engine_.Tick(Engine::kFixedStep);
}

GameObject* HeadlessSession::Resolve(const std::string& target, std::string& error) {
  if (target.empty()) {
    error = "no target";
    return nullptr;
  }
  if (target[0] == '@') {
    std::string spec = target.substr(1);
    std::string head = spec.substr(0, spec.find('/'));
    std::string rest = spec.find('/') == std::string::npos ? "" : spec.substr(spec.find('/') + 1);
    if (rest.empty()) {
      // A button bound to Controller.Operation: the active one first.
      GameObject* any = nullptr;
      GameObject* active = nullptr;
      engine_.ForEachObject([&](GameObject& o) {
        if (o.button && o.button->binding == head) {
          if (!any) any = &o;
          if (!active && o.activeInHierarchy()) active = &o;
        }
      });
      if (active || any) return active ? active : any;
    }
    std::string why;
    GameObject* o = ResolveFieldTarget(engine_, head, why);
    if (!o) {
      error = "no button bound to " + head + " and " + why;
      return nullptr;
    }
    if (!rest.empty()) {
      GameObject* c = o->Find(rest);
      if (!c) {
        error = "no object " + rest + " under " + o->Path();
        return nullptr;
      }
      return c;
    }
    return o;
  }
  if (target.find('/') != std::string::npos) {
    GameObject* o = engine_.FindPath(target);
    if (!o) error = "no object at path " + target;
    return o;
  }
  auto found = engine_.FindByName(target);
  if (found.size() == 1) return found[0];
  if (found.empty()) {
    error = "no object named " + target;
    return nullptr;
  }
  GameObject* active = nullptr;
  int n_active = 0;
  for (auto* o : found)
    if (o->activeInHierarchy()) {
      active = o;
      ++n_active;
    }
  if (n_active == 1) return active;
  error = "the name " + target + " is not unique; use a path";
  return nullptr;
}

std::string HeadlessSession::Dump() {
  std::map<const GameObject*, std::vector<std::string>> refs;
  auto collect = [&](const std::vector<std::unique_ptr<GameObject>>& list) {
    for (auto& r : list)
      CollectReferences(*r, [&](const GameObject* o, const std::string& n) { refs[o].push_back(n); });
  };
  collect(engine_.Roots());
  collect(engine_.PersistentRoots());

  ojson objects = ojson::array();
  engine_.ForEachObject([&](GameObject& o) {
    if (o.destroyed()) return;
    ojson j;
    j["path"] = o.Path();
    j["name"] = o.name;
    j["tag"] = o.tag;
    j["active"] = o.activeInHierarchy();
    if (o.input) j["text"] = o.input->text;
    else if (o.label) j["text"] = o.label->text;
    else j["text"] = nullptr;
    if (o.image && o.image->sprite) j["sprite"] = o.image->sprite->key;
    else j["sprite"] = nullptr;
    if (o.image) j["enabled"] = o.image->enabled;
    else if (o.label) j["enabled"] = o.label->enabled;
    else j["enabled"] = nullptr;
    j["scale"] = Vec(o.transform.localScale);
    j["position"] = Vec(o.transform.localPosition);
    if (o.image) j["color"] = Col(o.image->color);
    else if (o.label) j["color"] = Col(o.label->color);
    else j["color"] = nullptr;
    j["binding"] = o.button ? ojson(o.button->binding) : ojson(nullptr);
    auto it = refs.find(&o);
    j["refs"] = it == refs.end() ? ojson::array() : ojson(it->second);
    objects.push_back(std::move(j));
  });

  ojson d;
  d["scene"] = engine_.SceneName();
  d["frame"] = engine_.frameCount();
  d["objects"] = std::move(objects);
  ojson log = ojson::array();
  auto sounds = engine_.sounds.Take();
  ojson js = ojson::array();
  for (auto& s : sounds.first) js.push_back({{"clip", s.clip}, {"volume", Num(s.volume)}});
  d["sounds"] = std::move(js);
  auto lines = engine_.logs.Take();
  for (auto& l : lines.first) log.push_back(text::Sanitize(l));
  AddDropped(log, "log lines", lines);
  AddDropped(log, "sounds", sounds);
  auto urls = engine_.urls.Take();
  auto shares = engine_.shares.Take();
  auto ads = engine_.adCalls.Take();
  auto loads = engine_.loads.Take();
  AddDropped(log, "addresses", urls);
  AddDropped(log, "shares", shares);
  AddDropped(log, "ad calls", ads);
  AddDropped(log, "scene loads", loads);
  d["log"] = std::move(log);
  d["urls"] = urls.first;
  ojson sh = ojson::array();
  for (auto& s : shares.first) sh.push_back({{"subject", s.subject}, {"title", s.title}, {"text", s.text}});
  d["shares"] = std::move(sh);
  d["ads"] = ads.first;
  d["loads"] = loads.first;
  d["ad_showing"] = engine_.ads().InterstitialShowing();
  return d.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

std::string HeadlessSession::Prefs() {
  ojson entries = ojson::object();
  for (auto& [k, v] : engine_.prefs().All()) {
    if (auto* i = std::get_if<int32_t>(&v)) entries[k] = {{"type", "int"}, {"value", *i}};
    else entries[k] = {{"type", "string"}, {"value", std::get<std::string>(v)}};
  }
  ojson p;
  p["entries"] = std::move(entries);
  return p.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

std::string HeadlessSession::Execute(const std::string& raw, bool& quit) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  std::istringstream in(line);
  std::string cmd;
  in >> cmd;
  auto rest_of_line = [&]() {
    std::string r;
    std::getline(in, r);
    if (!r.empty() && r[0] == ' ') r.erase(0, 1);
    return r;
  };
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
    GameObject* o = Resolve(target, error);
    if (!o) return Err(error);
    if (!Engine::Pressable(o)) return Err(target + " is not a button that can be pressed now");
    // As on a phone, a press lands on whatever is on top at the button's centre.
    WorldFrame f = ComputeWorldFrame(*o);
    Vec2 m = f.Min();
    Vec2 centre = f.ToCanvas({m.x + f.size.x / 2, m.y + f.size.y / 2});
    GameObject* top = engine_.HitTest(centre);
    bool inside = false;
    for (GameObject* p = top; p; p = p->parent()) inside = inside || p == o;
    if (top && !inside) return Err(target + " is covered by " + top->Path());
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
    GameObject* o = Resolve(target, error);
    if (!o) return Err(error);
    if (!o->input) return Err(target + " is not a text field");
    if (!o->activeInHierarchy()) return Err(target + " is a text field that is not shown now");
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
    if (mode.empty()) {
      engine_.KeyDown(name);
      RunFrames(1);
      engine_.KeyUp(name);
      RunFrames(1);
      return after_frames();
    }
    if (mode == "down") engine_.KeyDown(name);
    else if (mode == "up") engine_.KeyUp(name);
    else return Err("key NAME [down|up]");
    return Ok();
  }
  if (cmd == "dump") return Dump();
  if (cmd == "prefs") return Prefs();
  if (cmd == "net") {
    std::string v;
    in >> v;
    if (v == "on") engine_.SetOffline(false);
    else if (v == "off") engine_.SetOffline(true);
    else return Err("net on|off");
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
    while (in >> v) {
      long long x;
      if (!ParseInt(v, x) || x < INT32_MIN || x > INT32_MAX) return Err("rig takes integers");
      values.push_back(static_cast<int>(x));
    }
    engine_.Rig(std::move(values));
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
  if (!in || std::filesystem::file_size(drawn, ec) == 0 || ec) {
    if (in) std::fclose(in);
    error = "cannot write " + file + ": the picture could not be drawn to a file";
    return false;
  }
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    error = "cannot write " + file + ": " + std::strerror(errno);
    std::fclose(in);
    return false;
  }
  char buf[1 << 16];
  std::size_t n;
  bool ok = true;
  int why = 0;
  while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0)
    if (std::fwrite(buf, 1, n, out) != n) ok = false, why = errno;
  if (ok && std::ferror(in)) ok = false, why = EIO;
  if (ok && std::fflush(out) != 0) ok = false, why = errno;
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
        std::string().swap(line);
      } else {
        line.append(buf, stored);
      }
    }
    if (filled) {
      in_.clear();
      continue;
    }
    if (at_end) {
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
    else out << Execute(line, quit) << '\n';
    out.flush();
    if (engine_.QuitRequested()) break;
  }
  return 0;
}

}  // namespace lumi
