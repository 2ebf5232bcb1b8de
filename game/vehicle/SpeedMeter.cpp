#include "game/vehicle/SpeedMeter.h"

#include <cmath>

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"

namespace game {

void SpeedMeter::Update() {
  const float s = store().GetFloat("BusSpeed");
  // The reading is three times the stored value, and reversing shows as positive.
  BusSpeed = std::abs(3 * s);
  // The cast drops the fraction, so 59.9 shows as 59.
  busSpeedText->text = std::to_string(static_cast<int>(BusSpeed));
  // A reading of 60 gives 60 / 100 * -160 * 0.5 = -48; readings above maxSpeed turn the needle
  // further.
  finalAngle = BusSpeed / maxSpeed * maxAngle * 0.5f;
  needle->setLocalEulerAngles({0, 0, finalAngle});
}

void SpeedMeter::describe(engine::Kind<SpeedMeter>& k) {
  using S = SpeedMeter;
  k.field("BusSpeed", &S::BusSpeed)
      .field("busSpeedText", &S::busSpeedText)
      .field("needle", &S::needle)
      .state("maxSpeed", &S::maxSpeed)
      .state("maxAngle", &S::maxAngle)
      .state("finalAngle", &S::finalAngle);
}

void wheelrotation::Update() {
  const float degrees = 1000 * time().deltaTime;
  for (engine::ObjectRef* w : {&wheelFR, &wheelFL, &wheelRR, &wheelRL}) (*w)->transform().rotate({1, 0, 0}, degrees);
}

void wheelrotation::describe(engine::Kind<wheelrotation>& k) {
  using W = wheelrotation;
  k.field("wheelFR", &W::wheelFR)
      .field("wheelFL", &W::wheelFL)
      .field("wheelRR", &W::wheelRR)
      .field("wheelRL", &W::wheelRL);
}

void buttonRotate::Update() { transform().rotate({0, 0, 1}, 1000 * time().deltaTime); }

void buttonRotate::describe(engine::Kind<buttonRotate>&) {}

}  // namespace game
