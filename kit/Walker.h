#pragma once
// The third-person walker: a person on a CharacterController that the on-screen joystick
// walks about. Screen up is the way the camera looked when the push began, held while the
// push lasts, so that a camera swinging round behind the walker does not make it walk in
// circles. The walker turns to face where it goes; its limbs swing while it moves.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"

namespace engine {
class CharacterController;
}

namespace kit {

class Joystick;

class Walker : public engine::Component {
 public:
  engine::Ref<Joystick> joystick;  // none: the joystick of the scene
  engine::TransformRef view;       // none: the camera tagged "MainCamera"
  float walkSpeed = 1.5f;          // m/s at full push
  float turnSpeed = 540;           // degrees per second
  // Limbs swung in pairs: even entries one way, odd ones the other.
  std::vector<engine::TransformRef> limbs;
  float swingAngle = 28;    // degrees at full speed
  float strideRate = 1.8f;  // swings per metre

  void FixedUpdate() override;
  void Update() override;
  void OnDisable() override;
  static void describe(engine::Kind<Walker>& k);

 private:
  engine::CharacterController& controller();
  float viewYaw();

  engine::Ref<engine::CharacterController> controller_;
  bool pushing_ = false;
  float frameYaw_ = 0;  // the view's yaw when the push began
  float phase_ = 0;     // walk cycle, radians
};

}  // namespace kit

namespace kit {

// A camera pivot that rides with a bus without being part of it: every frame it takes the
// bus's place (plus `offset`) and, while the bus is free to move, its heading. A parked
// (kinematic) bus leaves the heading to whoever turns the pivot, so that a camera on it can
// circle the bus.
class VehiclePivot : public engine::Component {
 public:
  engine::TransformRef vehicle;
  engine::Vec3 offset{0, 1.5f, 0};
  void Update() override;
  static void describe(engine::Kind<VehiclePivot>& k);
};

}  // namespace kit
