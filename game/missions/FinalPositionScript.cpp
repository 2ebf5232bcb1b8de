/*
 * Runs the last stop as a sequence held in three flags: bus in the bay, bus parked, passenger
 * arrived. The trigger callbacks set the first flag, and Update fills the bar until
 * ActivateParking sets the second. The passenger is then sent walking, and Update calls
 * DriveBusAgain once PassengerCount reads 1. That call sets the third flag and completes the level
 * unless it has already ended.
 */
#include "game/missions/FinalPositionScript.h"

#include "engine/World.h"
#include "game/Lookup.h"
#include "game/missions/ParkingPositionScript.h"
#include "game/progress/GameplayScript.h"
#include "game/progress/TimeTrialScript.h"

namespace game {

using engine::Log;
using engine::need;

// Static, so one count is shared by all bays and survives a scene change.
int FinalPositionScript::PassengerCount = 0;

void FinalPositionScript::Start() {
  stopbay::findBuses(*this, Buses);
  // Without this reset, a 1 left from an earlier level would make the first Update finish this
  // one.
  PassengerCount = 0;
  isPassengerIsInTheBus = false;
  isInParkingPosition = false;
  isReadyTostartParking = false;
}

void FinalPositionScript::OnTriggerEnter(engine::Collider& other) {
  if (!stopbay::isBus(other)) return;
  isInParkingPosition = true;
  stopbay::showBar(*parkingImage, true);
}

void FinalPositionScript::OnTriggerExit(engine::Collider& other) {
  if (!stopbay::isBus(other)) return;
  isInParkingPosition = false;
  // Leaving the bay discards the progress, so the next entry fills the bar from zero.
  parkingImage->fillAmount = 0;
  stopbay::showBar(*parkingImage, false);
}

void FinalPositionScript::Update() {
  // The parked flag is tested before fill, so the bar no longer advances once the bus is parked.
  if (isInParkingPosition && !isReadyTostartParking && stopbay::fill(*parkingImage, time().deltaTime))
    ActivateParking();
  // Repeated every frame from parking until the passenger arrives, starting with the frame that
  // parked the bus.
  if (isReadyTostartParking && !isPassengerIsInTheBus) stopbay::freeBuses(Buses, true);
  if (PassengerCount == 1 && !isPassengerIsInTheBus) DriveBusAgain();
}

void FinalPositionScript::ActivateParking() {
  // Controls go off before the buses are placed, so the driver is not steering during the move.
  stopbay::driverControls(false);
  parkingImage->fillAmount = 0;
  isReadyTostartParking = true;
  stopbay::parkBuses(transform(), Buses);
  MainCamera->SetActive(false);
  ParkingCamera->SetActive(true);
  // The bay needs a child named "arrow"; child 0 is hidden by position, so the order of children
  // matters.
  need(transform().find("arrow"), "the bay's child \"arrow\"").gameObject().SetActive(false);
  transform().child(0).gameObject().SetActive(false);
  Invoke("DoorOpenButtonClicked", 1.5f);
  Log::Info("bus parked at the last stop " + gameObject().name);
}

void FinalPositionScript::DoorOpenButtonClicked() {
  Characters->SetActive(true);
  stopbay::walkPassenger(*this);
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
