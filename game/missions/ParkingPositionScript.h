#pragma once
// A pick-up stop, on the bay object: the bus stands in the bay until the bar is full, the game
// parks it and shows the stop's camera, the door button lets the waiting passenger walk to the
// bus, and once the passenger is aboard the player drives on to the next stop.
#include <vector>

#include "engine/Component.h"
#include "engine/Registry.h"
#include "engine/UI.h"

namespace game {

class ParkingPositionScript : public engine::Component {
 public:
  engine::Ref<engine::Image> parkingImage;
  engine::ObjectRef MainCamera;
  engine::ObjectRef ParkingCamera;
  std::vector<engine::ObjectRef> Buses;
  engine::ObjectRef OpenGateButton;
  static int PassengerCount;
  engine::ObjectRef FinalPosition;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void ActivateParking();
  void DoorOpenButtonClicked();
  void DriveBusAgain();
  static void describe(engine::Kind<ParkingPositionScript>& k);

 private:
  bool isInParkingPosition = false;
  bool isReadyTostartParking = false;
  bool isPassengerIsInTheBus = false;
};

// The bay mechanics both kinds of stop share.
namespace stopbay {
// The four buses, children 0..3 of "Cars".
void findBuses(const engine::Component& bay, std::vector<engine::ObjectRef>& buses);
// The bus entered (true) or left the bay's trigger; false when `other` is not the bus.
bool isBus(const engine::Collider& other);
void showBar(engine::Image& bar, bool shown);
// Adds the frame's game time to the bar; true when it was full already (time to take over).
bool fill(engine::Image& bar, float dt);
// Every bus onto the bay's x/z, keeping its own height, turned as the bay, and frozen.
void parkBuses(const engine::Transform& bay, const std::vector<engine::ObjectRef>& buses);
void freeBuses(const std::vector<engine::ObjectRef>& buses, bool frozen);
// The bay's child "Characters", child 0: the passenger who walks.
void walkPassenger(const engine::Component& bay);
// The driving controls go while the game has the bus and come back with it, unless the level
// ended meanwhile.
void driverControls(bool shown);
}  // namespace stopbay

}  // namespace game
