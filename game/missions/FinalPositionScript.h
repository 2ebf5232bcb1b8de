#pragma once
// The last stop of a passenger chain, on the bay object: parked as at a pick-up stop, the
// passenger gets off by itself 1.5 s after the bus is snapped in, and its arrival at the end
// point completes the level.
#include "engine/RegistryFwd.h"
#include "game/missions/StopBay.h"

namespace game {

class FinalPositionScript : public StopBay {
 public:
  static int PassengerCount;
  engine::ObjectRef Characters;

  void Start() override;
  void DoorOpenButtonClicked();
  void DriveBusAgain() override;
  static void describe(engine::Kind<FinalPositionScript>& k);

 private:
  int passengersArrived() const override { return PassengerCount; }
  void parked() override;
};

}  // namespace game
