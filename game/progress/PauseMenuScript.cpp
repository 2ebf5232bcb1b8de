#include "game/progress/PauseMenuScript.h"

namespace game {

bool PauseMenuScript::isGamePaused = false;

void PauseMenuScript::describe(engine::Kind<PauseMenuScript>&) {}

}  // namespace game
