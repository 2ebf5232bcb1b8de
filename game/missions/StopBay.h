#pragma once
// A bay the bus parks in to let a passenger walk: the bus stands or creeps in the bay (its
// trigger is the painted box less the bus's own collider, so its centre is on the paint) until
// the bar is full, the game takes the bus (parked, frozen, the stop's camera on) and the
// passenger walks; the bus stays frozen until the passenger is done. A pick-up stop and the
// last stop of a chain differ only in what the parked bus and the passenger's arrival start.
#include <vector>

#include "engine/Component.h"
#include "engine/UI.h"

namespace game {

class StopBay : public engine::Component {
 public:
  engine::Ref<engine::Image> parkingImage;
  engine::ObjectRef MainCamera;
  engine::ObjectRef ParkingCamera;
  std::vector<engine::ObjectRef> Buses;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void ActivateParking();
  virtual void DriveBusAgain() = 0;

 protected:
  // Each kind of stop counts its own passengers (the end points raise the count).
  virtual int passengersArrived() const = 0;
  // Start of this stop's own part, once the bus is parked and the stop's camera is on.
  virtual void parked() = 0;
  // The bay's child "Characters", child 0: the passenger who walks.
  void walkPassenger();
  void freeBuses(bool frozen);
  // The driving controls go while the game has the bus and come back with it, unless the
  // level ended meanwhile.
  static void driverControls(bool shown);
  // The stop's guide target measures to the ground where this trigger takes the bus.
  void guideToTrigger();
  // The bus in the bay is standing or creeping, not driving through.
  bool busSlow() const;

  bool isInParkingPosition = false;
  bool isReadyTostartParking = false;
  bool isPassengerIsInTheBus = false;
};

}  // namespace game
