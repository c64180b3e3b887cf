// Sound through SDL_mixer: effects on mixing channels, long looping tracks streamed as music.
// Where no audio device exists the game stays silent and nothing fails.
#pragma once
#include <SDL_mixer.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "app/audio.h"

namespace lumi {

class Engine;

class MixerAudio : public AudioOut {
 public:
  explicit MixerAudio(Engine& engine) : engine_(engine) {}
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  // Opens the audio device. Without one it returns false with the reason, and stays silent.
  bool Open(std::string& why);
  bool isOpen() const { return open_; }
  void Close();
  // Starts what the running scene already plays (sources that began before the device opened).
  void Adopt();

  void Play(const AudioSource& source) override;
  void Stop(const AudioSource& source) override;
  void Update(const AudioSource& source) override;

 private:
  struct Voice {
    int channel;
    Mix_Chunk* chunk;
  };
  static int Volume(const AudioSource& s);
  static bool IsMusic(const AudioSource& s);
  Mix_Chunk* Chunk(const ClipAsset& clip);
  void Report(const std::string& message);

  Engine& engine_;
  bool open_ = false, subsystem_ = false;
  int channels_ = 16;
  std::unordered_map<const AudioSource*, Voice> voices_;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;
  const AudioSource* music_owner_ = nullptr;
  Mix_Music* music_ = nullptr;
  std::string music_key_;
  std::vector<std::string> reported_;
};

}  // namespace lumi
