#include "game/missions/FinalPositionScript.h"

namespace game {

int FinalPositionScript::PassengerCount = 0;

void FinalPositionScript::describe(engine::Kind<FinalPositionScript>&) {}

}  // namespace game
