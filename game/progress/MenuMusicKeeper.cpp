/*
 * Frees the shared instance slot on destruction, but only when this object holds it.
 */
#include "game/progress/MenuMusicKeeper.h"

namespace game {

engine::Ref<MenuMusicKeeper> MenuMusicKeeper::instance;

void MenuMusicKeeper::OnDestroy() {
  if (instance.get() == this) instance.reset();
}

void MenuMusicKeeper::describe(engine::Kind<MenuMusicKeeper>&) {}

}  // namespace game
