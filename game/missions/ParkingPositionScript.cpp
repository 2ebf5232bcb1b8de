#include "game/missions/ParkingPositionScript.h"

#include "engine/Registry.h"
#include "engine/World.h"

namespace game {

using engine::Log;

// One counter for all pick-up stops, raised from PassengerEndPosition, which needs no reference to
// the bay that is waiting.
int ParkingPositionScript::PassengerCount = 0;

void ParkingPositionScript::Start() {
  StopBay::Start();
  PassengerCount = 0;
}

void ParkingPositionScript::parked() {
  OpenGateButton->SetActive(true);
  Log::Info("bus parked at " + gameObject().name);
}

void ParkingPositionScript::DoorOpenButtonClicked() {
  walkPassenger();
  OpenGateButton->SetActive(false);
}

void ParkingPositionScript::DriveBusAgain() {
  isPassengerIsInTheBus = true;
  MainCamera->SetActive(true);
  ParkingCamera->SetActive(false);
  freeBuses(false);
  FinalPosition->SetActive(true);
  driverControls(true);
  Log::Info("passenger aboard at " + gameObject().name);
  Destroy(gameObject());
}

void ParkingPositionScript::describe(engine::Kind<ParkingPositionScript>& k) {
  using P = ParkingPositionScript;
  k.state("isInParkingPosition", &P::isInParkingPosition)
      .state("isReadyTostartParking", &P::isReadyTostartParking)
      .field("parkingImage", &P::parkingImage)
      .field("MainCamera", &P::MainCamera)
      .field("ParkingCamera", &P::ParkingCamera)
      .field("Buses", &P::Buses)
      .field("OpenGateButton", &P::OpenGateButton)
      .state("isPassengerIsInTheBus", &P::isPassengerIsInTheBus)
      .field("FinalPosition", &P::FinalPosition)
      .op("ActivateParking", &P::ActivateParking)
      .op("DoorOpenButtonClicked", &P::DoorOpenButtonClicked)
      .op("DriveBusAgain", &P::DriveBusAgain);
}

}  // namespace game
