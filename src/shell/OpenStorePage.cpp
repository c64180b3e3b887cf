/*
 * Plays the click, then hands the address to the engine the caller belongs to.
 */
#include "shell/OpenStorePage.h"

#include "app/engine.h"
#include "audio/SoundManager.h"

namespace lumi {

void OpenStorePage(const Component& caller, const std::string& address) {
  SoundManager::Play(caller, &SoundManager::Button, 1);
  caller.engine().OpenURL(address);
}

}  // namespace lumi
