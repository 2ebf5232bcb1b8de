#include "game/progress/SoundManager.h"

namespace game {

SoundManager* SoundManager::_instance = nullptr;

void SoundManager::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void SoundManager::describe(engine::Kind<SoundManager>&) {}

}  // namespace game
