#include "game/missions/MissionKinds.h"

#include "engine/Registry.h"
#include "game/missions/ChallanPositionScript.h"
#include "game/missions/CheckPointScript.h"
#include "game/missions/CollisionDetection.h"
#include "game/missions/ExitCarScript.h"
#include "game/missions/FanRotationScript.h"
#include "game/missions/FinalPositionScript.h"
#include "game/missions/HotelParkingScript.h"
#include "game/missions/Hotelfinallparking.h"
#include "game/missions/HurdleDetectionEnemies.h"
#include "game/missions/Knockable.h"
#include "game/missions/OffRoundAngle.h"
#include "game/missions/ParkingPositionScript.h"
#include "game/missions/ParkingboyScript.h"
#include "game/missions/PassengerEndPosition.h"
#include "game/missions/PassengerEndPositionFinalPosition.h"
#include "game/missions/PlayerSitInCar.h"
#include "game/missions/StartingTime.h"
#include "game/missions/StuntFinalPosition.h"
#include "game/missions/TargetTraffic.h"
#include "game/missions/TrafficStop.h"
#include "game/missions/VehicleGameControl.h"

namespace game {

// Each string is the same as its C++ class name, including the lower-case "carsstop". A new
// mission component needs its own line here. Renaming a class does not change its string, so
// anything that refers to the registered name keeps working only while the string stays as it is.
void registerMissionKinds(engine::Registry& r) {
  r.add<CheckPointScript>("CheckPointScript");
  r.add<CarPointerScript>("CarPointerScript");
  r.add<ParkingPositionScript>("ParkingPositionScript");
  r.add<FinalPositionScript>("FinalPositionScript");
  r.add<PassengerEndPosition>("PassengerEndPosition");
  r.add<PassengerEndPositionFinalPosition>("PassengerEndPositionFinalPosition");
  r.add<StuntFinalPosition>("StuntFinalPosition");
  r.add<TrafficStop>("TrafficStop");
  r.add<ExitCarScript>("ExitCarScript");
  r.add<PlayerSitInCar>("PlayerSitInCar");
  r.add<ChallanPositionScript>("ChallanPositionScript");
  r.add<HotelParkingScript>("HotelParkingScript");
  r.add<ParkingboyScript>("ParkingboyScript");
  r.add<Hotelfinallparking>("Hotelfinallparking");
  r.add<carsstop>("carsstop");
  r.add<TargetTraffic>("TargetTraffic");
  r.add<EnableTrafficColliders>("EnableTrafficColliders");
  r.add<HurdleDetectionEnemies>("HurdleDetectionEnemies");
  r.add<CheckCarFinalDestination>("CheckCarFinalDestination");
  r.add<StartingTime>("StartingTime");
  r.add<VehicleGameControl>("VehicleGameControl");
  r.add<FanRotationScript>("FanRotationScript");
  r.add<OffRoundAngle>("OffRoundAngle");
  r.add<CollisionDetection>("CollisionDetection");
  r.add<Knockable>("Knockable");
  // Statics have no instance to be described with, so they are registered by address under
  // "Class.member". The two PassengerCount entries are separate counters: the pick-up stop uses
  // its own and does not see the other.
  r.addStatic("CheckPointScript.isOver", &CheckPointScript::isOver);
  r.addStatic("ParkingPositionScript.PassengerCount", &ParkingPositionScript::PassengerCount);
  r.addStatic("FinalPositionScript.PassengerCount", &FinalPositionScript::PassengerCount);
  r.addStatic("StuntFinalPosition.isOver", &StuntFinalPosition::isOver);
  // A function is passed rather than a pointer, so TrafficCar is read when the registry asks and
  // not frozen at its value during registration.
  r.addStaticObject("TrafficStop.TrafficCar", [] { return TrafficStop::TrafficCar.get(); });
}

}  // namespace game
