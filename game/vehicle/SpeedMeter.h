#pragma once
// HUD speedometer and the spinning visuals of cars and buttons.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace game {

class SpeedMeter : public engine::Component {
 public:
  // Overwritten on every update, so a value set from the scene does not last.
  float BusSpeed = 0;
  engine::Ref<engine::Text> busSpeedText;
  engine::TransformRef needle;
  void Update() override;
  static void describe(engine::Kind<SpeedMeter>& k);

 private:
  float maxSpeed = 100;
  // Update halves this, which puts the needle at -80 when the reading equals maxSpeed.
  float maxAngle = -160;
  float finalAngle = 0;
};

class wheelrotation : public engine::Component {
 public:
  // Update dereferences all four without a test.
  engine::ObjectRef wheelFR, wheelFL, wheelRR, wheelRL;
  void Update() override;
  static void describe(engine::Kind<wheelrotation>& k);
};

class buttonRotate : public engine::Component {
 public:
  void Update() override;
  static void describe(engine::Kind<buttonRotate>& k);
};

}  // namespace game
