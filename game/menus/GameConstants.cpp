#include "game/menus/GameConstants.h"

#include "engine/Registry.h"

namespace game {

int GameConstants::enviormentNo = 1;

void GameConstants::describe(engine::Kind<GameConstants>&) {}

}  // namespace game
