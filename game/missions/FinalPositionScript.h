#pragma once
// The last stop of a passenger chain, on the bay object: parked as at a pick-up stop, the
// passenger gets off by itself 1.5 s after the bus is snapped in, and its arrival at the end
// point completes the level.
#include <vector>

#include "engine/Component.h"
#include "engine/Registry.h"
#include "engine/UI.h"

namespace game {

class FinalPositionScript : public engine::Component {
 public:
  engine::Ref<engine::Image> parkingImage;
  engine::ObjectRef MainCamera;
  engine::ObjectRef ParkingCamera;
  std::vector<engine::ObjectRef> Buses;
  static int PassengerCount;
  engine::ObjectRef Characters;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void ActivateParking();
  void DoorOpenButtonClicked();
  void DriveBusAgain();
  static void describe(engine::Kind<FinalPositionScript>& k);

 private:
  bool isInParkingPosition = false;
  bool isReadyTostartParking = false;
  bool isPassengerIsInTheBus = false;
};

}  // namespace game
