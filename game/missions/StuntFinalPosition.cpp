#include "game/missions/StuntFinalPosition.h"

namespace game {

bool StuntFinalPosition::isOver = false;

void StuntFinalPosition::describe(engine::Kind<StuntFinalPosition>&) {}

}  // namespace game
