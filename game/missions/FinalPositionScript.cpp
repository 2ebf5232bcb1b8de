#include "game/missions/FinalPositionScript.h"

#include "engine/Registry.h"
#include "engine/World.h"
#include "game/Lookup.h"
#include "game/progress/GameplayScript.h"
#include "game/progress/TimeTrialScript.h"

namespace game {

using engine::Log;

// Static, so one count is shared by all bays and survives a scene change.
int FinalPositionScript::PassengerCount = 0;

void FinalPositionScript::Start() {
  StopBay::Start();
  PassengerCount = 0;
}

void FinalPositionScript::parked() {
  Invoke("DoorOpenButtonClicked", 1.5f);
  Log::Info("bus parked at the last stop " + gameObject().name);
}

void FinalPositionScript::DoorOpenButtonClicked() {
  Characters->SetActive(true);
  walkPassenger();
}

void FinalPositionScript::DriveBusAgain() {
  // Set before the early return below, so Update calls this method once even when the level has
  // already ended.
  isPassengerIsInTheBus = true;
  // The level may have ended while the passenger walked (the clock ran out): one ending only.
  if (GameplayScript::isGameComplete) {
    Log::Info("last stop reached after the level ended; nothing more to do");
    return;
  }
  // A won level cannot still be lost on the clock; the seconds left are the time bonus.
  if (auto* clock = FindObjectOfType<TimeTrialScript>(); clock != nullptr && clock->iscurrenttime) {
    // Reached only while the clock is running, so the remaining time is not taken again from a
    // stopped one.
    clock->iscurrenttime = false;
    clock->GetRemainingTime();
  }
  withInstance<GameplayScript>("GameplayScript", "ShowGameComplete()", [](GameplayScript& g) { g.ShowGameComplete(); });
}

void FinalPositionScript::describe(engine::Kind<FinalPositionScript>& k) {
  using F = FinalPositionScript;
  k.state("isInParkingPosition", &F::isInParkingPosition)
      .state("isReadyTostartParking", &F::isReadyTostartParking)
      .field("parkingImage", &F::parkingImage)
      .field("MainCamera", &F::MainCamera)
      .field("ParkingCamera", &F::ParkingCamera)
      .field("Buses", &F::Buses)
      .state("isPassengerIsInTheBus", &F::isPassengerIsInTheBus)
      .field("Characters", &F::Characters)
      .op("ActivateParking", &F::ActivateParking)
      .op("DoorOpenButtonClicked", &F::DoorOpenButtonClicked)
      .op("DriveBusAgain", &F::DriveBusAgain);
}

}  // namespace game
