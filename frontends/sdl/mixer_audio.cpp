/*
 * Plays the clips of AudioSources through SDL_mixer. After Open has found a working driver, Play
 * sends a source either to the single music track, held by music_owner_, or to a mixing channel
 * noted in voices_. Stop and Update find the sound again through these two records, and compare
 * the channel's chunk first because a finished channel is reused without notice. Loaded chunks are
 * shared between sources and kept until Close.
 */
#include "sdl/mixer_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/engine.h"

namespace lumi {

namespace {
constexpr float kStreamedLoopSeconds = 4;  // a looping clip longer than this is streamed as music
constexpr int kMaxChannels = 64;
}  // namespace

MixerAudio::~MixerAudio() { Close(); }

void MixerAudio::Close() {
  // Playback halts first, since the mixer must not be reading a clip while it is freed; the clips
  // in turn go before the device closes.
  if (open_) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
  if (music_) Mix_FreeMusic(music_);
  music_ = nullptr;
  music_owner_ = nullptr;
  for (auto& [k, c] : chunks_)
    if (c) Mix_FreeChunk(c);
  chunks_.clear();
  voices_.clear();
  if (open_) {
    Mix_CloseAudio();
    Mix_Quit();
  }
  // With the flags and pointers reset, a second Close, such as the destructor's, finds nothing to
  // release.
  open_ = false;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}

bool MixerAudio::Open(std::string& why) {
  if (open_) return true;
  // Without a choice in SDL_AUDIODRIVER, try the sound servers first and a sound card's driver only
  // where the machine has the device, so a machine without sound stays silent and quiet.
  std::vector<const char*> drivers;
  const char* chosen = std::getenv("SDL_AUDIODRIVER");
  if (chosen && *chosen) {
    // A null entry sets no hint, so SDL follows the variable itself.
    drivers.push_back(nullptr);
  } else {
    std::error_code ec;
    drivers = {"pipewire", "pulseaudio"};
    if (std::filesystem::exists("/dev/snd", ec)) drivers.push_back("alsa");
    if (std::filesystem::exists("/dev/dsp", ec)) drivers.push_back("dsp");
  }
  for (const char* d : drivers) {
    if (d) SDL_SetHint(SDL_HINT_AUDIODRIVER, d);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = SDL_GetError();
      continue;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      why = Mix_GetError();
      // Without this, the next SDL_InitSubSystem would only raise the count and stay with the
      // driver that just failed to open.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      continue;
    }
    subsystem_ = true;
    Mix_Init(MIX_INIT_OGG);  // only needed for .ogg clips; WAV needs nothing
    Mix_AllocateChannels(channels_);
    open_ = true;
    return true;
  }
  if (why.empty()) why = "no sound server or sound device";
  return false;
}

void MixerAudio::Adopt() {
  if (!open_) return;
  engine_.ForEachObject([this](GameObject& o) {
    for (auto& c : o.components())
      if (auto* s = dynamic_cast<AudioSource*>(c.get()))
        if (s->isPlaying() && !s->Finished() && s->isActiveAndEnabled()) Play(*s);
  });
}

void MixerAudio::Report(const std::string& message) {
  // Each distinct message is reported once, however often the same clip is played.
  if (std::find(reported_.begin(), reported_.end(), message) != reported_.end()) return;
  reported_.push_back(message);
  std::fprintf(stderr, "lumicel: %s\n", message.c_str());
  engine_.log().Write(message);
  engine_.RecordLog(message);
}

int MixerAudio::Volume(const AudioSource& s) {
  float v = s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f);
  // MIX_MAX_VOLUME is 128, so a volume of 0.5 gives 64.
  return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

// A loop of exactly 4 seconds still plays as an effect.
bool MixerAudio::IsMusic(const AudioSource& s) { return s.loop && s.clip && s.clip->length > kStreamedLoopSeconds; }

Mix_Chunk* MixerAudio::Chunk(const ClipAsset& clip) {
  auto it = chunks_.find(clip.key);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* c = Mix_LoadWAV(clip.file.string().c_str());
  if (!c) Report("소리 파일을 읽을 수 없어요: " + clip.file.string() + " (" + clip.key + "): " + Mix_GetError());
  // A failed load is stored as null too, so the file is not read again at each Play.
  return chunks_[clip.key] = c;
}

void MixerAudio::Play(const AudioSource& s) {
  if (!open_ || !s.clip) return;
  const ClipAsset& clip = *s.clip;
  if (clip.file.empty()) {
    Report("소리 파일이 없어요: sounds/" + clip.key + ".wav (" + clip.key + ")");
    return;
  }
  if (IsMusic(s)) {
    // The former owner's later Stop or Update then no longer touches the new track.
    if (music_owner_ && music_owner_ != &s) music_owner_ = nullptr;  // one track at a time: the newest
    if (!music_ || music_key_ != clip.key) {
      Mix_HaltMusic();
      if (music_) Mix_FreeMusic(music_);
      music_ = Mix_LoadMUS(clip.file.string().c_str());
      music_key_ = music_ ? clip.key : "";
      if (!music_) {
        Report("음악 파일을 읽을 수 없어요: " + clip.file.string() + " (" + clip.key + "): " + Mix_GetError());
        return;
      }
    }
    music_owner_ = &s;
    Mix_VolumeMusic(Volume(s));
    // A source that takes over the clip already playing lets it run on without a restart. After a
    // Stop the loaded track is still there and starts from the beginning.
    if (!Mix_PlayingMusic()) Mix_PlayMusic(music_, -1);
    return;
  }
  Mix_Chunk* chunk = Chunk(clip);
  if (!chunk) return;
  // A source has one voice at a time: playing it again cuts off its earlier sound.
  Stop(s);
  int ch = Mix_PlayChannel(-1, chunk, s.loop ? -1 : 0);
  // With no free channel the pool doubles, from 16 to 32 to 64, and the sound is tried once more.
  if (ch < 0 && channels_ < kMaxChannels) {
    channels_ = std::min(kMaxChannels, channels_ * 2);
    Mix_AllocateChannels(channels_);
    ch = Mix_PlayChannel(-1, chunk, s.loop ? -1 : 0);
  }
  if (ch < 0) return;  // every channel busy: this effect is dropped
  Mix_Volume(ch, Volume(s));
  // A source whose sound has ended may still be listed with this channel. If both play the same
  // chunk, the chunk comparison could not tell them apart, and the old source's Stop would silence
  // the new sound.
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (it->second.channel == ch)
      it = voices_.erase(it);
    else
      ++it;
  }
  voices_[&s] = {ch, chunk};
}

void MixerAudio::Stop(const AudioSource& s) {
  if (!open_) return;
  if (music_owner_ == &s) {
    Mix_HaltMusic();
    music_owner_ = nullptr;
    return;
  }
  auto it = voices_.find(&s);
  if (it == voices_.end()) return;
  // The channel may have finished and gone to another sound since.
  if (Mix_Playing(it->second.channel) && Mix_GetChunk(it->second.channel) == it->second.chunk)
    Mix_HaltChannel(it->second.channel);
  voices_.erase(it);
}

void MixerAudio::Update(const AudioSource& s) {
  if (!open_) return;
  if (music_owner_ == &s) {
    Mix_VolumeMusic(Volume(s));
    return;
  }
  auto it = voices_.find(&s);
  if (it != voices_.end() && Mix_GetChunk(it->second.channel) == it->second.chunk)
    Mix_Volume(it->second.channel, Volume(s));
}

}  // namespace lumi
