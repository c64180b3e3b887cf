// Audio sources and the audio output that a front-end plays (or records, headless).
#pragma once
#include <string>

#include "app/component.h"

namespace lumi {

// What a front-end does with sound. Every call names the source it belongs to.
class AudioOut {
 public:
  virtual ~AudioOut() = default;
  virtual void Play(const AudioSource& source) = 0;
  virtual void Stop(const AudioSource& source) = 0;
  // Volume or mute changed while playing.
  virtual void Update(const AudioSource& source) = 0;
};

class AudioSource : public Component {
  LUMI_COMPONENT(AudioSource)
 public:
  AudioClip clip;
  float volume = 1;
  bool mute = false;
  bool loop = false;
  bool playOnAwake = false;
  float minDistance = 1, maxDistance = 500;

  void Describe(Describer& d) override;
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  void SetVolume(float v);
  void SetMute(bool m);
  // Seconds since Play (by game time); a non-looping clip stops playing after its length.
  bool Finished() const;

 private:
  bool playing_ = false;
  double started_at_ = 0;
};

}  // namespace lumi
