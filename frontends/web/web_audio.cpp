/*
 * Keeps at most one numbered voice of the page per audio source: Play gives a source a new number,
 * and Stop and Update look it up and do nothing for a source that has none.
 */
#include "web_audio.h"

#include <emscripten/emscripten.h>

#include <algorithm>

// The page's side is `Module.lumiWeb.audio` (frontends/web/lumicel-web.js).
EM_JS(void, lumi_audio_play, (int voice, const char* file, double volume, int loop),
      { Module.lumiWeb.audio.play(voice, UTF8ToString(file), volume, loop != 0); });
EM_JS(void, lumi_audio_stop, (int voice), { Module.lumiWeb.audio.stop(voice); });
EM_JS(void, lumi_audio_volume, (int voice, double volume), { Module.lumiWeb.audio.volume(voice, volume); });

namespace lumi {

double WebAudio::Volume(const AudioSource& s) {
  return s.mute ? 0.0 : std::clamp(static_cast<double>(s.volume), 0.0, 1.0);
}

// Stopping first keeps the old voice from sounding on after its number is overwritten; without a
// clip or file a running voice is left alone.
void WebAudio::Play(const AudioSource& s) {
  if (!s.clip || s.clip->file.empty()) return;
  Stop(s);
  int voice = next_++;
  voices_[&s] = voice;
  lumi_audio_play(voice, s.clip->file.c_str(), Volume(s), s.loop ? 1 : 0);
}

void WebAudio::Stop(const AudioSource& s) {
  auto it = voices_.find(&s);
  if (it == voices_.end()) return;
  lumi_audio_stop(it->second);
  voices_.erase(it);
}

void WebAudio::Update(const AudioSource& s) {
  auto it = voices_.find(&s);
  if (it != voices_.end()) lumi_audio_volume(it->second, Volume(s));
}

}  // namespace lumi
