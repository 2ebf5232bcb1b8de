#include "game/missions/CheckPointScript.h"

namespace game {

bool CheckPointScript::isOver = false;

void CheckPointScript::describe(engine::Kind<CheckPointScript>&) {}

}  // namespace game
