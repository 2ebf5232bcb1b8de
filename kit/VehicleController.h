#pragma once
// The vehicle physics component on every bus. The game writes its inputs, reads its
// speed and retunes it for the arcade tracks; the driven bus publishes its forward speed
// under "BusSpeed" at the start of every physics step.
#include "engine/Component.h"
#include "engine/Registry.h"

namespace kit {

class VehicleController : public engine::Component {
 public:
  // Inputs, sampled on the physics step.
  float steerInput = 0;      // -1..1
  float throttleInput = 0;   // -1..1
  float brakeInput = 0;      // 0..1
  float handbrakeInput = 0;  // 0..1

  // Tuning.
  float maxSpeedForward = 90;  // km/h
  float maxDriveForce = 9000;  // N
  float maxBrakeForce = 25000; // N
  float angularDrag = 0.05f;   // of the bus's rigid body
  float mass = 11000;

  // Only the bus that is driven publishes "BusSpeed"; the roster switches the others off.
  bool processInput = true;

  float speed() const { return speed_; }
  void ResetVehicle();
  void FixedUpdate() override;
  static void describe(engine::Kind<VehicleController>& k);

 private:
  float speed_ = 0;
  engine::Vec3 velocity_{0, 0, 0};
};

}  // namespace kit
