/*
 * Keeps a source's playing state on the game clock and passes starts, stops and changes to the
 * engine's output. With no output the state and the recorded sounds are still kept.
 */
#include "app/audio.h"

#include "app/engine.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(AudioSource)

void AudioSource::Describe(Describer& d) {
  d.Field("clip", &clip);
  d.Field("volume", &volume);
  d.Field("mute", &mute);
  d.Field("loop", &loop);
  d.Field("playOnAwake", &playOnAwake);
  d.Field("minDistance", &minDistance);
  d.Field("maxDistance", &maxDistance);
}

void AudioSource::Awake() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Play() {
  if (!clip) return;
  Engine& e = engine();
  // On a restart the output gets a Stop between the two Plays.
  if (playing_)
    if (auto* out = e.audio()) out->Stop(*this);
  playing_ = true;
  started_at_ = e.time();
  e.RecordSound(clip->key, mute ? 0.0f : volume);
  if (auto* out = e.audio()) out->Play(*this);
}

void AudioSource::Stop() {
  if (!playing_) return;
  playing_ = false;
  // engine() dereferences both pointers unchecked, so they are tested first.
  if (gameObject() && gameObject()->engine())
    if (auto* out = engine().audio()) out->Stop(*this);
}

void AudioSource::SetVolume(float v) {
  if (v == volume) return;
  volume = v;
  if (playing_)
    if (auto* out = engine().audio()) out->Update(*this);
}

void AudioSource::SetMute(bool m) {
  if (m == mute) return;
  mute = m;
  if (playing_)
    if (auto* out = engine().audio()) out->Update(*this);
}

// playing_ stays true when a clip runs out: a 2 s clip started at 10 s counts as finished from 12
// s on.
bool AudioSource::Finished() const {
  if (!playing_ || loop || !clip) return !playing_;
  return engine().time() - started_at_ >= clip->length;
}

}  // namespace lumi
