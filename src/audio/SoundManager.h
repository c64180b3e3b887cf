// The one place through which every screen plays a short sound effect; also carries the
// audio source of the screen's background track.
#pragma once
#include "app/audio.h"
#include "app/component.h"

namespace lumi {

class SoundManager : public Component {
  LUMI_COMPONENT(SoundManager)
 public:
  // The player created last, and the two switches (in the engine's session).
  static SoundManager*& instance();
  static bool& isSfxMute();
  static bool& isBGMute();

  AudioSource* audio = nullptr;
  AudioClip Button, NextPage, Result, ChoiceButton, Kiss, start, end;

  void Describe(Describer& d) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // A new short-lived "sfx" object at `pos` plays the clip at Volumn × 0.6 and is destroyed after
  // the clip's length.
  void PlaySfx(Vec3 pos, const AudioClip& sfx, float Volumn);

  // The usual call of a screen: the current player's clip at the caller's position; nothing when
  // the scene has no player.
  static void Play(const Component& caller, AudioClip SoundManager::*clip, float Volumn);
};

}  // namespace lumi
