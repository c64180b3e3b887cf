// A video player component: plays one of our clips, named by resource key.
//
// A clip (clips/<key>.json) is frames plus timing: layers of pictures, each with key frames of
// position, scale, rotation and opacity (interpolated between keys) and optionally a flipbook of
// pictures shown at a rate. The player shows the layers as child objects of its own object, so
// every front-end draws a clip as it draws any other picture.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/component.h"

namespace lumi {

struct ClipKey {
  float t = 0;
  Vec2 pos;
  Vec2 scale{1, 1};
  float rot = 0;
  float alpha = 1;
};

struct ClipLayer {
  std::vector<std::string> frames;  // picture keys; one for a still layer
  float fps = 0;                    // flipbook rate (0: the first picture throughout)
  Vec2 size{720, 1280};
  std::vector<ClipKey> keys;  // sorted by time; none means centred, full, opaque
  bool smooth = false;        // ease in and out between keys
};

struct ClipData {
  float duration = 1;
  bool loop = false;
  std::vector<ClipLayer> layers;
};

// Parses a clip file; false with a message naming what is wrong (an unknown key, a value of
// another type or out of its range). Never throws.
bool ParseClip(const std::string& json_text, ClipData& out, std::string& error);
// The layer's state at time t.
ClipKey SampleLayer(const ClipLayer& layer, float t);

class VideoPlayer : public Component {
  LUMI_COMPONENT(VideoPlayer)
 public:
  void Describe(Describer& d) override;
  void Awake() override;
  void Update() override;

  // Being given the clip it already holds does not restart it.
  void SetClip(VideoClip c);
  const VideoClip& clip() const { return clip_; }
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // Seconds played of the current clip.
  float time() const { return time_; }
  bool playOnAwake = true;

 private:
  void Build();
  void Apply();
  VideoClip clip_;
  std::shared_ptr<const ClipData> data_;
  std::vector<GameObject*> layers_;
  bool playing_ = false;
  float time_ = 0;
};

}  // namespace lumi
