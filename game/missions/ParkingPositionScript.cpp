#include "game/missions/ParkingPositionScript.h"

namespace game {

int ParkingPositionScript::PassengerCount = 0;

void ParkingPositionScript::describe(engine::Kind<ParkingPositionScript>&) {}

}  // namespace game
