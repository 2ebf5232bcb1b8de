#pragma once
// A stoppable traffic car: the player pulls up at it, its wheels stop, the stop-car button
// shows, and pressing it sends the driver on foot to the fine post.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace game {

class TrafficStop : public engine::Component {
 public:
  engine::ObjectRef stopcarButton;
  engine::Ref<engine::Image> stopcarbuttonimage;
  engine::ObjectRef parkingpath;
  // The car the player last pulled up at. A weak reference: once that car is gone the stop
  // button does nothing.
  static engine::ObjectRef TrafficCar;
  engine::ObjectRef car;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void WheelRotationFalse();
  void WheelRotationTrue();
  void StopCarClicked();
  static void describe(engine::Kind<TrafficStop>& k);

 private:
  void spinWheels(bool on);
};

// Stops and restarts the wheels of every stoppable car where its trigger meets a stop zone.
class carsstop : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  static void describe(engine::Kind<carsstop>& k);
};

}  // namespace game
