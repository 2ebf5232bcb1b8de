#pragma once
// A pick-up stop, on the bay object: the bus stands in the bay until the bar is full, the game
// parks it and shows the stop's camera, the door button lets the waiting passenger walk to the
// bus, and once the passenger is aboard the player drives on to the next stop.
#include "engine/RegistryFwd.h"
#include "game/missions/StopBay.h"

namespace game {

class ParkingPositionScript : public StopBay {
 public:
  engine::ObjectRef OpenGateButton;
  static int PassengerCount;
  engine::ObjectRef FinalPosition;

  void Start() override;
  void DoorOpenButtonClicked();
  void DriveBusAgain() override;
  static void describe(engine::Kind<ParkingPositionScript>& k);

 private:
  int passengersArrived() const override { return PassengerCount; }
  void parked() override;
};

}  // namespace game
