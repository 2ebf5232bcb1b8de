#include "kit/VehicleVisuals.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/Rigidbody.h"
#include "kit/VehicleController.h"

namespace kit {

using engine::Quat;
using engine::Vec3;

void VehicleVisuals::Update() {
  const VehicleController* c = gameObject().GetComponent<VehicleController>();
  if (c == nullptr) return;
  const float dt = time().deltaTime;
  const float speed = c->speed();
  if (dt > 0 && wheelRadius > 0) {
    // The remainder keeps the angle within one turn, so a long drive does not wear away float
    // precision. At 10 m/s, radius 0.5 and a 0.02 s frame the wheel gains 0.4 rad.
    spin_ = std::fmod(spin_ + speed * dt / wheelRadius, 2 * engine::math::kPi);
  }
  const Quat rolling = glm::angleAxis(spin_, Vec3(1, 0, 0));
  // The roll applies first and the steering second, so the axle itself turns; the other order
  // would make a steered wheel wobble.
  const Quat steered = glm::angleAxis(c->steerAngle() * engine::math::kDeg2Rad, Vec3(0, 1, 0)) * rolling;
  for (const engine::TransformRef& w : frontWheels)
    if (w) w->localRotation = steered;
  for (const engine::TransformRef& w : rearWheels)
    if (w) w->localRotation = rolling;

  braking_ = c->brakeInput > 0.05f || c->handbrakeInput > 0.05f || (c->throttleInput < -0.05f && speed > 0.5f);
  if (lamps && lampMaterial >= 0 && static_cast<std::size_t>(lampMaterial) < lamps->materials.size()) {
    engine::Material& m = lamps->materials[static_cast<std::size_t>(lampMaterial)];
    // Copied once, before the first overwrite: a later copy could pick up the brake colour, and
    // the lamps would then stay bright.
    if (!tailKept_) {
      tail_ = m;
      tailKept_ = true;
    }
    m.color = braking_ ? brakeColor : tail_.color;
    m.emission = braking_ ? brakeEmission : tail_.emission;
  }

  if (body && dt > 0) {
    // Sideways pull is speed times yaw rate; braking is the loss of speed over the frame.
    const engine::Rigidbody* rb = gameObject().GetComponent<engine::Rigidbody>();
    const float yawRate = rb ? rb->angularVelocity.y : 0.0f;
    const float sideways = speed * yawRate;
    const float decel = std::clamp((lastSpeed_ - speed) / dt, -8.0f, 12.0f);
    lastSpeed_ = speed;
    const float roll = std::clamp(sideways * rollPerAcceleration, -maxLean, maxLean);
    const float pitch = std::clamp((speed > 0 ? decel : -decel) * pitchPerAcceleration, -maxLean, maxLean);
    // A body on springs: it settles into the lean over a few tenths of a second.
    const float ease = std::min(1.0f, dt * 6.0f);
    // Ease is capped at 1, so a long frame lands on the target instead of overshooting; at 1/60 s
    // a tenth of the gap closes.
    roll_ += (roll - roll_) * ease;
    pitch_ += (pitch - pitch_) * ease;
    body->localRotation = glm::angleAxis(roll_ * engine::math::kDeg2Rad, Vec3(0, 0, 1)) *
                          glm::angleAxis(pitch_ * engine::math::kDeg2Rad, Vec3(1, 0, 0));
  }
}

void VehicleVisuals::describe(engine::Kind<VehicleVisuals>& k) {
  using V = VehicleVisuals;
  k.field("frontWheels", &V::frontWheels)
      .field("rearWheels", &V::rearWheels)
      .field("wheelRadius", &V::wheelRadius)
      .field("body", &V::body)
      .field("rollPerAcceleration", &V::rollPerAcceleration)
      .field("pitchPerAcceleration", &V::pitchPerAcceleration)
      .field("maxLean", &V::maxLean)
      .field("lamps", &V::lamps)
      .field("lampMaterial", &V::lampMaterial)
      .field("brakeColor", &V::brakeColor)
      .field("brakeEmission", &V::brakeEmission)
      .state("braking", &V::braking_)
      .state("spin", &V::spin_);
}

}  // namespace kit
