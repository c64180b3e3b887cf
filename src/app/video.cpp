#include "app/video.h"

#include "app/engine.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(VideoPlayer)

void VideoPlayer::Describe(Describer& d) {
  d.Field("clip", &clip_);
  d.Field("playOnAwake", &playOnAwake);
  d.Field("loop", &loop);
}

void VideoPlayer::SetClip(VideoClip c) {
  if (c == clip_ || (c && clip_ && c->key == clip_->key)) return;
  clip_ = std::move(c);
  time_ = 0;
  playing_ = false;
  if (playOnAwake && clip_) Play();
}

void VideoPlayer::Play() {
  if (!clip_) return;
  playing_ = true;
}

void VideoPlayer::Stop() {
  playing_ = false;
  time_ = 0;
}

void VideoPlayer::Update() {
  if (playing_) time_ += engine().deltaTime();
}

}  // namespace lumi
