#pragma once
// The vehicle input adapter: the one place that turns the player's controls into the
// driven bus's vehicle inputs.
#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class VehicleStandardInput : public engine::Component {
 public:
  static bool istilt;
  void Start() override;
  // Steering comes from the device tilt from now on.
  void SetTilt();
  // Steering held at `steer`; tilt steering off.
  void SetSteerInput(float steer);
  float steerInput() const { return steer_; }
  static void describe(engine::Kind<VehicleStandardInput>& k);

 private:
  float steer_ = 0;
};

}  // namespace game
