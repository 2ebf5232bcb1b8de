#include "game/missions/TrafficStop.h"

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "game/missions/ChallanPositionScript.h"
#include "game/missions/ExitCarScript.h"
#include "game/vehicle/SpeedMeter.h"

namespace game {

using engine::Log;

engine::ObjectRef TrafficStop::TrafficCar;

void TrafficStop::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("sitcar")) return;
  stopcarButton->SetActive(true);
  // Being static, this lets StopCarClicked() act on the car reached last, whichever TrafficStop
  // the button is wired to.
  TrafficCar = &gameObject();
  Log::Info("traffice is stop by car");
  car = &gameObject();
  WheelRotationFalse();
}

void TrafficStop::OnTriggerExit(engine::Collider& other) {
  if (!other.gameObject().CompareTag("sitcar")) return;
  stopcarButton->SetActive(false);
  // STOP CAR was pressed and the driver is out: a bus that was still rolling when the finger
  // landed and leaves the trigger afterwards does not take the stop back.
  if (walkerOnFoot()) return;
  WheelRotationTrue();
  if (parkingpath->activeInHierarchy()) {
    parkingpath->SetActive(false);
    stopcarbuttonimage->setEnabled(true);
  }
}

void TrafficStop::WheelRotationFalse() { spinWheels(false); }
void TrafficStop::WheelRotationTrue() { spinWheels(true); }

// Needs car to be set. OnTriggerEnter() sets it, but carsstop can call this before any contact,
// when car holds just what the scene gave it.
void TrafficStop::spinWheels(bool on) {
  // A car without spinning wheels is a parked prop: there is nothing to stop or start.
  if (auto* wheels = car->GetComponent<wheelrotation>())
    wheels->setEnabled(on);
  else
    Log::Info("no wheel spin on " + car->name);
}

void TrafficStop::StopCarClicked() {
  if (!TrafficCar) {
    Log::Info("stop car: the car is gone");
    return;
  }
  // The button takes the press as the finger lands and again as a click; the stop happens once.
  if (walkerOnFoot()) return;
  engine::Transform* paths = TrafficCar->transform().find("parking pathParent");
  if (paths == nullptr) throw engine::MissingReference("child \"parking pathParent\" of " + TrafficCar->name);
  engine::Transform& path = paths->child(0);
  path.gameObject().SetActive(true);
  // The walk is laid out for a car pulled over at its spot. Stopped short of it, the car
  // carries the walker's goal off into the road; the goal is the fine post, wherever the car
  // stands.
  if (const auto* post = FindObjectOfType<ChallanPositionScript>())
    if (engine::Transform* goal = path.find("Goal")) goal->setPosition(post->transform().position());
  stopcarButton->SetActive(false);
  stopcarbuttonimage->setEnabled(false);
  // The on-foot episode belongs to the level; reached by its name, as a scene would.
  if (engine::Component* exit = world().findComponentOfKind("ExitCarScript")) {
    if (const engine::OpInfo* op = exit->kind().op("ExitCarClicked")) op->call(*exit, {});
  } else {
    Log::Info("ExitCarScript not in the scene; the driver stays in the bus");
  }
  Log::Info("Working");
}

void TrafficStop::describe(engine::Kind<TrafficStop>& k) {
  using T = TrafficStop;
  k.field("stopcarButton", &T::stopcarButton)
      .field("stopcarbuttonimage", &T::stopcarbuttonimage)
      .field("parkingpath", &T::parkingpath)
      .field("car", &T::car)
      .op("WheelRotationFalse", &T::WheelRotationFalse)
      .op("WheelRotationTrue", &T::WheelRotationTrue)
      .op("StopCarClicked", &T::StopCarClicked);
}

void carsstop::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("trafficstop")) return;
  Log::Info("cars stop");
  Log::Info("traffic stop");
  for (TrafficStop* t : world().findObjectsOfType<TrafficStop>()) t->WheelRotationFalse();
}

void carsstop::OnTriggerExit(engine::Collider& other) {
  if (!other.gameObject().CompareTag("trafficstop")) return;
  for (TrafficStop* t : world().findObjectsOfType<TrafficStop>()) t->WheelRotationTrue();
}

void carsstop::describe(engine::Kind<carsstop>&) {}

}  // namespace game
