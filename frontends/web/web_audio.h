// Sound in the browser: each playing audio source is a voice of the page's Web Audio graph.
#pragma once
#include <unordered_map>

#include "app/audio.h"

namespace lumi {

class WebAudio : public AudioOut {
 public:
  void Play(const AudioSource& source) override;
  void Stop(const AudioSource& source) override;
  void Update(const AudioSource& source) override;

 private:
  static double Volume(const AudioSource& s);
  std::unordered_map<const AudioSource*, int> voices_;
  int next_ = 1;
};

}  // namespace lumi
