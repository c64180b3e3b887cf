/*
 * Plays each effect on a temporary object of its own and keeps the background source's mute in
 * step with the session's switch. Awake registers the player in the session, where the static Play
 * finds it.
 */
#include "audio/SoundManager.h"

#include "app/engine.h"
#include "app/session.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(SoundManager)

SoundManager*& SoundManager::instance() { return Session::Current().sound.instance; }
bool& SoundManager::isSfxMute() { return Session::Current().sound.isSfxMute; }
bool& SoundManager::isBGMute() { return Session::Current().sound.isBGMute; }

void SoundManager::Describe(Describer& d) {
  d.Field("Button", &Button);
  d.Field("NextPage", &NextPage);
  d.Field("Result", &Result);
  d.Field("ChoiceButton", &ChoiceButton);
  d.Field("Kiss", &Kiss);
  d.Field("start", &start);
  d.Field("end", &end);
}

void SoundManager::Awake() {
  instance() = this;
  audio = gameObject()->GetComponent<AudioSource>();
  if (audio) {
    audio->SetMute(isBGMute());
    audio->SetVolume(0.6f);
  }
}

// The switch is read on every update, so whoever flips it need not tell the player.
void SoundManager::Update() {
  if (audio) audio->SetMute(isBGMute());
}

void SoundManager::OnDestroy() {
  // A newer player may have taken the place already; its registration must stay.
  if (instance() == this) instance() = nullptr;
}

void SoundManager::PlaySfx(Vec3 pos, const AudioClip& sfx, float Volumn) {
  if (isSfxMute()) return;
  if (!sfx) return;
  GameObject* o = engine().CreateObject("sfx");
  o->transform.SetPosition(pos);
  auto* src = o->AddComponent<AudioSource>();
  src->clip = sfx;
  src->minDistance = 10;
  src->maxDistance = 30;
  src->volume = Volumn * 0.6f;
  src->Play();
  // A clip without a positive length still gets a short delay, so its object is removed as well.
  engine().Destroy(o, sfx->length > 0 ? sfx->length : Engine::kFixedStep);
}

// The clip is named by member, such as &SoundManager::Button, so callers need no player at hand.
void SoundManager::Play(const Component& caller, AudioClip SoundManager::*clip, float Volumn) {
  if (!instance()) return;
  instance()->PlaySfx(caller.transform().position(), instance()->*clip, Volumn);
}

}  // namespace lumi
