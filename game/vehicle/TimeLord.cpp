#include "game/vehicle/TimeLord.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/Rigidbody.h"
#include "kit/VehicleController.h"

namespace game {

void TimeLord::Update() {
  if (!timeRewindKey.empty() && input().GetKeyDown(timeRewindKey)) recordMoment = !recordMoment;
  if (recordMoment) {
    elaspedTime += time().deltaTime;
    RecordTargetsMovementForSeconds(*target, timeRecordAmount);
  } else {
    elaspedTime = 0;
  }
}

void TimeLord::RecordTargetsMovementForSeconds(engine::SceneObject& recorded, float seconds) {
  // The limit is in seconds but the lists grow by frames: 8 seconds at 60 frames a second make
  // about 480 poses.
  if (elaspedTime <= seconds) {
    targetMovements.push_back(recorded.transform().position());
    targetrotation.push_back(recorded.transform().eulerAngles());
  } else {
    StartCoroutine(ReverseTime(&recorded, targetMovements, targetrotation));
    recordMoment = false;
  }
}

void TimeLord::setKinematic(bool on) {
  // The body comes from the VehicleController that the scene lookup returns, not from `target`.
  auto* vehicle = FindObjectOfType<kit::VehicleController>();
  if (vehicle == nullptr) throw engine::MissingReference("no vehicle in the scene to rewind");
  engine::need(vehicle->gameObject().GetComponent<engine::Rigidbody>(), "a Rigidbody on the vehicle").isKinematic = on;
}

engine::Routine TimeLord::ReverseTime(engine::ObjectRef rewound, std::vector<engine::Vec3>& past,
                                      std::vector<engine::Vec3>& myrot) {
  // A kinematic body is not moved by forces, which would otherwise disturb the poses set below.
  setKinematic(true);
  recordMoment = false;
  // Reversed in place, so index 0 is the newest pose.
  std::reverse(past.begin(), past.end());
  std::reverse(myrot.begin(), myrot.end());
  // Taking every fifth pose replays about five times as fast: 480 poses last 96 frames.
  for (std::size_t i = 0;; i += 5) {
    // Tested before the access, so an empty list just restores the body and ends.
    if (i >= past.size()) {
      setKinematic(false);
      ClearTargetMovements();
      ClearTargetrotation();
      co_return;
    }
    const engine::Vec3 p = past[i];
    const std::string index = "Index :" + std::to_string(i);
    engine::Log::Info(index + " X pos " + std::to_string(p.x));
    engine::Log::Info(index + " y pos " + std::to_string(p.y));
    engine::Log::Info(index + " z pos " + std::to_string(p.z));
    rewound->transform().setPosition(p);
    // Both lists are filled together, so the same index gives the matching rotation.
    rewound->transform().setEulerAngles(engine::at(myrot, static_cast<long long>(i), "targetrotation"));
    co_await engine::NextFrame{};
  }
}

void TimeLord::describe(engine::Kind<TimeLord>& k) {
  using T = TimeLord;
  k.field("timeRecordAmount", &T::timeRecordAmount)
      .field("timeRewindKey", &T::timeRewindKey)
      .field("recordMoment", &T::recordMoment)
      .field("target", &T::target)
      .state("elaspedTime", &T::elaspedTime)
      .state("targetMovements", &T::targetMovements)
      .state("targetrotation", &T::targetrotation)
      .op("ClearTargetMovements", &T::ClearTargetMovements)
      .op("ClearTargetRotations", &T::ClearTargetRotations)
      .op("ClearTargetrotation", &T::ClearTargetrotation);
}

}  // namespace game
