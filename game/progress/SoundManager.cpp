#include "game/progress/SoundManager.h"

namespace game {

engine::Ref<SoundManager> SoundManager::_instance;

void SoundManager::OnDestroy() {
  if (_instance.get() == this) _instance.reset();
}

void SoundManager::describe(engine::Kind<SoundManager>&) {}

}  // namespace game
