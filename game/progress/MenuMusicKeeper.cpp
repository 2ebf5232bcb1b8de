#include "game/progress/MenuMusicKeeper.h"

namespace game {

MenuMusicKeeper* MenuMusicKeeper::instance = nullptr;

void MenuMusicKeeper::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void MenuMusicKeeper::describe(engine::Kind<MenuMusicKeeper>&) {}

}  // namespace game
