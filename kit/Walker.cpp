#include "kit/Walker.h"

#include <cmath>

#include "engine/Registry.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "kit/Joystick.h"

namespace kit {

using engine::Vec3;
namespace math = engine::math;

engine::CharacterController& Walker::controller() {
  if (!controller_)
    controller_ = &engine::need(gameObject().GetComponent<engine::CharacterController>(),
                                "a CharacterController on the walker " + gameObject().path());
  return *controller_;
}

float Walker::viewYaw() {
  engine::Transform* v = view.get();
  if (v == nullptr)
    if (engine::SceneObject* cam = FindWithTag("MainCamera")) v = &cam->transform();
  if (v == nullptr) return transform().eulerAngles().y;
  const Vec3 f = v->forward();
  // Looking almost straight up or down leaves no horizontal direction for atan2, so the yaw comes
  // from the Euler angles.
  if (std::abs(f.x) + std::abs(f.z) < 1e-4f) return v->eulerAngles().y;
  return std::atan2(f.x, f.z) * math::kRad2Deg;
}

void Walker::FixedUpdate() {
  engine::CharacterController& cc = controller();
  if (!joystick) joystick = FindObjectOfType<Joystick>();
  Joystick* stick = joystick.get();
  const engine::Vec2 push = stick != nullptr ? stick->value() : engine::Vec2(0, 0);
  // Capped so that a diagonal push is no faster: (1, 1) has length 1.41 and counts as 1.
  const float amount = std::min(1.0f, std::sqrt(push.x * push.x + push.y * push.y));
  if (amount < 1e-3f) {
    pushing_ = false;
    cc.SimpleMove({0, 0, 0});
    return;
  }
  if (!pushing_) frameYaw_ = viewYaw();
  pushing_ = true;
  // With x first, the angle runs from screen up: a push to (1, 0) adds 90 degrees, one to (0, -1)
  // adds 180.
  const float heading = frameYaw_ + std::atan2(push.x, push.y) * math::kRad2Deg;
  const Vec3 dir = math::angleAxis(heading, math::up()) * math::forward();
  cc.SimpleMove(dir * (walkSpeed * amount));
  const float yaw = transform().eulerAngles().y;
  const float turn = math::deltaAngle(yaw, heading);
  const float most = turnSpeed * time().deltaTime;
  // The body turns at most 10.8 degrees in a 0.02 s step at 540 degrees per second, while the
  // movement above takes the new heading at once.
  if (std::abs(turn) > 1e-3f) transform().setEulerAngles({0, yaw + std::clamp(turn, -most, most), 0});
}

void Walker::Update() {
  if (limbs.empty()) return;
  const Vec3 v = controller().velocity;
  const float speed = std::sqrt(v.x * v.x + v.z * v.z);
  const float dt = time().deltaTime;
  float swing = 0;
  if (speed > 0.05f) {
    // The phase follows distance, not time, so the stride keeps pace with the ground: at 1.8
    // swings per metre, one metre adds 1.8 half turns.
    phase_ = std::fmod(phase_ + speed * strideRate * dt * math::kPi, 2 * math::kPi);
    swing = std::sin(phase_) * swingAngle * std::min(1.0f, speed / std::max(0.1f, walkSpeed));
  } else {
    phase_ = 0;
  }
  for (std::size_t i = 0; i < limbs.size(); ++i)
    if (engine::Transform* t = limbs[i].get()) t->setLocalEulerAngles({i % 2 == 0 ? swing : -swing, 0, 0});
}

// If the stick is still held when the walker is enabled again, the view's yaw is sampled anew.
void Walker::OnDisable() { pushing_ = false; }

void Walker::describe(engine::Kind<Walker>& k) {
  using W = Walker;
  k.field("joystick", &W::joystick)
      .field("view", &W::view)
      .field("walkSpeed", &W::walkSpeed)
      .field("turnSpeed", &W::turnSpeed)
      .field("limbs", &W::limbs)
      .field("swingAngle", &W::swingAngle)
      .field("strideRate", &W::strideRate)
      .state("pushing", &W::pushing_)
      .state("frameYaw", &W::frameYaw_);
}

}  // namespace kit

namespace kit {

void VehiclePivot::Update() {
  engine::Transform* v = vehicle.get();
  if (v == nullptr) return;
  transform().setPosition(v->position() + offset);
  const auto* body = v->gameObject().GetComponent<engine::Rigidbody>();
  // A vehicle without a Rigidbody counts as free to move, so its heading is followed too.
  if (body == nullptr || !body->isKinematic) transform().setEulerAngles({0, v->eulerAngles().y, 0});
}

void VehiclePivot::describe(engine::Kind<VehiclePivot>& k) {
  k.field("vehicle", &VehiclePivot::vehicle).field("offset", &VehiclePivot::offset);
}

}  // namespace kit
