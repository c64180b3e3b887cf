/*
 * Turns a clip file into moving pictures on child objects. ParseClip checks the JSON strictly, and
 * LoadClipData keeps each result by clip key. The player's Build makes one child object for each
 * layer, so layers_ and the clip's layers match by index. Update moves the time on, then Apply
 * samples each layer at that time and writes its position, scale, rotation, opacity and flipbook
 * picture to the child. Build must run before Apply has anything to show.
 */
#include "app/video.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "app/engine.h"
#include "app/log.h"
#include "app/resources.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(VideoPlayer)

namespace {
using json = nlohmann::json;

// Failures are cached too: a clip that cannot be read becomes one without layers, so it is logged
// once and its file is not tried again under that key. Null comes back only for a null clip.
std::shared_ptr<const ClipData> LoadClipData(Engine& e, const VideoClip& c) {
  static std::map<std::string, std::shared_ptr<const ClipData>> cache;
  if (!c) return nullptr;
  if (auto it = cache.find(c->key); it != cache.end()) return it->second;
  auto data = std::make_shared<ClipData>();
  std::string error;
  std::string text;
  if (c->file.empty() || !ReadWholeFile(c->file, text) || !ParseClip(text, *data, error)) {
    Debug::Log("영상을 읽을 수 없습니다: " + c->key + " (" + (c->file.empty() ? "no file" : c->file.string()) +
               (error.empty() ? "" : ": " + error) + ")");
    // ParseClip fills its output as it goes: a fault in layer 2 leaves layers 0 and 1 there.
    // Clearing them makes a broken clip show nothing rather than a part of itself.
    data->layers.clear();
  } else {
    // A missing picture is only logged; the clip keeps its layer and still plays.
    for (auto& l : data->layers)
      for (auto& f : l.frames)
        if (!e.resources().HasSprite(f)) Debug::Log("영상 " + c->key + "의 그림이 없습니다: " + f);
  }
  return cache[c->key] = data;
}
}  // namespace

namespace {
// A clip file's parts, read strictly: every key known, every value of its type and within reach
// of a 32-bit float, so that a damaged file is an error naming the place and never an exception.
struct ClipReader {
  // The caller's string. Fail fills it and returns false, so a check can report and leave in one
  // return statement.
  std::string& error;

  bool Fail(const std::string& m) {
    error = m;
    return false;
  }
  bool Keys(const json& j, std::initializer_list<const char*> allowed, const std::string& where) {
    if (!j.is_object()) return Fail(where + " is not an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool ok = false;
      for (const char* a : allowed) ok = ok || it.key() == a;
      if (!ok) return Fail(where + ": unknown key \"" + it.key() + "\"");
    }
    return true;
  }
  bool Number(const json& j, const std::string& what, float lo, float hi, float& out) {
    if (!j.is_number()) return Fail(what + " must be a number");
    // Compared as a double, before narrowing, so a value too large for a float is refused instead
    // of converted. The negated test would turn away a NaN as well.
    const double v = j.get<double>();
    if (!(v >= lo && v <= hi)) return Fail(what + " must be from " + Show(lo) + " to " + Show(hi));
    out = static_cast<float>(v);
    return true;
  }
  bool Pair(const json& j, const std::string& what, float lo, float hi, Vec2& out) {
    if (!j.is_array() || j.size() != 2) return Fail(what + " must be [x, y]");
    return Number(j[0], what, lo, hi, out.x) && Number(j[1], what, lo, hi, out.y);
  }
  // Shortens a bound for messages: 600 becomes "600.000000", then "600.", then "600". The decimal
  // point stops the erasing before it reaches the number's own zeros.
  static std::string Show(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
};
constexpr float kReach = 1e6f;  // canvas units, degrees, scales: far beyond any screen
}  // namespace

bool ParseClip(const std::string& text, ClipData& out, std::string& error) {
  // With exceptions off, malformed text gives a discarded value, which the next test catches.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  // Starts from the defaults, so nothing of an earlier clip survives where the file leaves a key
  // out.
  out = ClipData{};
  ClipReader r{error};
  if (!r.Keys(j, {"duration", "loop", "layers"}, "the clip")) return false;
  // Zero is refused, since a looping clip takes its time modulo the duration; 600 itself is
  // allowed.
  if (!j.contains("duration") || !j["duration"].is_number() || !(j["duration"].get<double>() > 0) ||
      !(j["duration"].get<double>() <= 600)) {
    error = "\"duration\" must be a number of seconds from 0 to 600";
    return false;
  }
  out.duration = j["duration"].get<float>();
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) return r.Fail("\"loop\" must be true or false");
    out.loop = j["loop"].get<bool>();
  }
  if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].size() > 64) {
    error = "\"layers\" must be a list of at most 64 layers";
    return false;
  }
  for (std::size_t i = 0; i < j["layers"].size(); ++i) {
    // A const json must not be indexed by a key it lacks, so each optional key is looked up with
    // contains first.
    const json& lj = j["layers"][i];
    std::string where = "layer " + std::to_string(i);
    if (!r.Keys(lj, {"image", "frames", "fps", "size", "ease", "keys"}, where)) return false;
    ClipLayer l;
    // A layer may give both keys: "image" a with "frames" b, c makes the flipbook a, b, c.
    if (lj.contains("image")) {
      if (!lj["image"].is_string()) return r.Fail(where + ": \"image\" must be a picture key");
      l.frames.push_back(lj["image"].get<std::string>());
    }
    if (lj.contains("frames")) {
      if (!lj["frames"].is_array()) return r.Fail(where + ": \"frames\" must be a list of picture keys");
      for (auto& f : lj["frames"]) {
        if (!f.is_string()) return r.Fail(where + ": \"frames\" must be a list of picture keys");
        l.frames.push_back(f.get<std::string>());
      }
    }
    // Build takes the first picture of every layer unchecked and relies on this.
    if (l.frames.empty()) {
      error = where + " has no picture";
      return false;
    }
    if (lj.contains("fps") && !r.Number(lj["fps"], where + ": fps", 0, 60, l.fps)) return false;
    if (lj.contains("size") && !r.Pair(lj["size"], where + ": size", 0, kReach, l.size)) return false;
    if (lj.contains("ease")) {
      // A value that is not a string equals neither word, so it is refused here too.
      if (lj["ease"] != "linear" && lj["ease"] != "smooth")
        return r.Fail(where + ": ease must be \"linear\" or \"smooth\"");
      l.smooth = lj["ease"] == "smooth";
    }
    if (lj.contains("keys")) {
      if (!lj["keys"].is_array()) {
        error = where + ": keys must be a list";
        return false;
      }
      for (std::size_t n = 0; n < lj["keys"].size(); ++n) {
        const json& kj = lj["keys"][n];
        const std::string at = where + ", key " + std::to_string(n);
        if (!kj.is_object() || !kj.contains("t")) {
          error = where + ": a key without a time";
          return false;
        }
        if (!r.Keys(kj, {"t", "pos", "scale", "rot", "alpha"}, at)) return false;
        // Each key starts from the defaults, not from the key before it: after a key at pos [100,
        // 0], one that gives only "t" moves the layer back to 0, 0.
        ClipKey k;
        if (!r.Number(kj["t"], at + ": t", 0, 600, k.t)) return false;
        if (kj.contains("pos") && !r.Pair(kj["pos"], at + ": pos", -kReach, kReach, k.pos)) return false;
        if (kj.contains("scale") && !r.Pair(kj["scale"], at + ": scale", -kReach, kReach, k.scale)) return false;
        if (kj.contains("rot") && !r.Number(kj["rot"], at + ": rot", -kReach, kReach, k.rot)) return false;
        if (kj.contains("alpha") && !r.Number(kj["alpha"], at + ": alpha", 0, 1, k.alpha)) return false;
        l.keys.push_back(k);
      }
      // Sampling needs keys in order of time. Keys of equal time stay in file order, which allows
      // a jump: between other keys, two at t = 1 blend up to the first and go on from the second.
      std::stable_sort(l.keys.begin(), l.keys.end(), [](auto& a, auto& b) { return a.t < b.t; });
    }
    out.layers.push_back(std::move(l));
  }
  return true;
}

// Before the first key and after the last, the layer holds that key's state; without keys it has
// the defaults.
ClipKey SampleLayer(const ClipLayer& layer, float t) {
  if (layer.keys.empty()) return ClipKey{t};
  if (t <= layer.keys.front().t) return layer.keys.front();
  if (t >= layer.keys.back().t) return layer.keys.back();
  // The first key later than t. The two tests above ensure that it exists and has a key before it:
  // with keys at 0, 2 and 4, t = 2 gives the pair 2 and 4.
  auto next =
      std::upper_bound(layer.keys.begin(), layer.keys.end(), t, [](float v, const ClipKey& k) { return v < k.t; });
  const ClipKey& b = *next;
  const ClipKey& a = *(next - 1);
  float u = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1;
  // Slow at both ends: a quarter of the way becomes about 0.16, three quarters about 0.84, and a
  // half stays.
  if (layer.smooth) u = u * u * (3 - 2 * u);
  auto mix = [u](float x, float y) { return x + (y - x) * u; };
  // Rotation is mixed as a plain number, not by the shorter way round: from 350 to 10 it passes
  // through 180.
  return {t,
          {mix(a.pos.x, b.pos.x), mix(a.pos.y, b.pos.y)},
          {mix(a.scale.x, b.scale.x), mix(a.scale.y, b.scale.y)},
          mix(a.rot, b.rot),
          mix(a.alpha, b.alpha)};
}

void VideoPlayer::Describe(Describer& d) {
  d.Field("clip", &clip_);
  d.Field("playOnAwake", &playOnAwake);
}

void VideoPlayer::Awake() {
  if (clip_) {
    Build();
    if (playOnAwake) Play();
  }
}

// Clips are compared by key, so another handle to the same clip changes nothing. The time is reset
// before Build, which poses the new layers at time_. A null clip removes the layers.
void VideoPlayer::SetClip(VideoClip c) {
  if (c == clip_ || (c && clip_ && c->key == clip_->key)) return;
  clip_ = std::move(c);
  time_ = 0;
  playing_ = false;
  Build();
  if (playOnAwake && clip_) Play();
}

// The children belong to this object once added; layers_ only points to them, so it is emptied as
// soon as they are given up for destruction.
void VideoPlayer::Build() {
  for (GameObject* o : layers_) engine().Destroy(o);
  layers_.clear();
  data_ = LoadClipData(engine(), clip_);
  if (!data_) return;
  for (std::size_t i = 0; i < data_->layers.size(); ++i) {
    auto child = std::make_unique<GameObject>(&engine(), "layer" + std::to_string(i));
    Image& im = child->AddImage();
    im.sprite = engine().resources().LoadSprite(data_->layers[i].frames.front());
    im.preserveAspect = false;
    child->transform.size = data_->layers[i].size;
    layers_.push_back(gameObject()->AddChild(std::move(child)));
  }
  // Poses the layers at once, so a clip that is not playing still shows its state at time_.
  Apply();
}

// Goes on from the current time; Stop and a change of clip are what rewind to 0.
void VideoPlayer::Play() {
  if (clip_) playing_ = true;
}

void VideoPlayer::Stop() {
  playing_ = false;
  time_ = 0;
  Apply();
}

void VideoPlayer::Update() {
  if (!playing_ || !data_) return;
  time_ += engine().deltaTime();
  // A loop keeps the excess, so its rhythm does not drift: with a duration of 2, 2.1 becomes 0.1.
  // Otherwise the time is held at the duration, and the Apply below shows the final state once
  // before updates cease.
  if (time_ >= data_->duration) {
    if (data_->loop)
      time_ = std::fmod(time_, data_->duration);
    else {
      time_ = data_->duration;
      playing_ = false;
    }
  }
  Apply();
}

void VideoPlayer::Apply() {
  if (!data_) return;
  for (std::size_t i = 0; i < layers_.size() && i < data_->layers.size(); ++i) {
    const ClipLayer& l = data_->layers[i];
    ClipKey k = SampleLayer(l, time_);
    GameObject* o = layers_[i];
    o->transform.localPosition = {k.pos.x, k.pos.y, 0};
    o->transform.localScale = {k.scale.x, k.scale.y, 1};
    o->transform.rotation = k.rot;
    o->image->color.a = k.alpha;
    if (l.frames.size() > 1 && l.fps > 0) {
      // The flipbook repeats by itself, whether or not the clip loops: at 10 pictures a second,
      // 1.25 s gives 12, and with 5 pictures that is index 2.
      std::size_t f = static_cast<std::size_t>(time_ * l.fps) % l.frames.size();
      const std::string& key = l.frames[f];
      // The sprite is loaded only when the picture changes, not on every update.
      if (!o->image->sprite || o->image->sprite->key != key) o->image->sprite = engine().resources().LoadSprite(key);
    }
  }
}

}  // namespace lumi
