// A video player component: plays one of our frame clips, named by resource key.
#pragma once
#include "app/component.h"

namespace lumi {

class VideoPlayer : public Component {
  LUMI_COMPONENT(VideoPlayer)
 public:
  void Describe(Describer& d) override;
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
  bool loop = false;

 private:
  VideoClip clip_;
  bool playing_ = false;
  float time_ = 0;
};

}  // namespace lumi
