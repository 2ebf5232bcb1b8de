#include "game/missions/MissionKinds.h"

#include "engine/Registry.h"
#include "game/missions/CheckPointScript.h"
#include "game/missions/FinalPositionScript.h"
#include "game/missions/Knockable.h"
#include "game/missions/ParkingPositionScript.h"
#include "game/missions/StuntFinalPosition.h"
#include "game/missions/TrafficStop.h"

namespace game {

void registerMissionKinds(engine::Registry& r) {
  r.add<CheckPointScript>("CheckPointScript");
  r.add<CarPointerScript>("CarPointerScript");
  r.add<ParkingPositionScript>("ParkingPositionScript");
  r.add<FinalPositionScript>("FinalPositionScript");
  r.add<StuntFinalPosition>("StuntFinalPosition");
  r.add<TrafficStop>("TrafficStop");
  r.add<Knockable>("Knockable");
  r.addStatic("CheckPointScript.isOver", &CheckPointScript::isOver);
  r.addStatic("ParkingPositionScript.PassengerCount", &ParkingPositionScript::PassengerCount);
  r.addStatic("FinalPositionScript.PassengerCount", &FinalPositionScript::PassengerCount);
  r.addStatic("StuntFinalPosition.isOver", &StuntFinalPosition::isOver);
  r.addStaticObject("TrafficStop.TrafficCar", [] { return TrafficStop::TrafficCar.get(); });
}

}  // namespace game
