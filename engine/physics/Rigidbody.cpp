#include "engine/physics/Rigidbody.h"

#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Mass is applied at the call, so changing it later does not rescale what was gathered. With mass
// 2, an Acceleration of (0, 3, 0) adds a force of (0, 6, 0).
void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      pending_.force += force;
      break;
    case ForceMode::Acceleration:
      pending_.force += force * mass;
      break;
    case ForceMode::Impulse:
      pending_.impulse += force;
      break;
    case ForceMode::VelocityChange:
      pending_.impulse += force * mass;
      break;
  }
}

// Mass cannot turn angular acceleration into torque, so those two modes keep their own unscaled
// sums.
void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      pending_.torque += torque;
      break;
    case ForceMode::Acceleration:
      pending_.angularAcceleration += torque;
      break;
    case ForceMode::Impulse:
      pending_.angularImpulse += torque;
      break;
    case ForceMode::VelocityChange:
      pending_.angularVelocityChange += torque;
      break;
  }
}

// AddForce takes the linear part and the arm gives the turning part: arm (1, 0, 0) with force (0,
// 0, 2) adds torque (0, -2, 0). A force through the centre of mass adds none.
void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
  AddForce(force, mode);
  const Vec3 arm = position - worldCenterOfMass();
  switch (mode) {
    case ForceMode::Force:
      pending_.torque += glm::cross(arm, force);
      break;
    case ForceMode::Acceleration:
      pending_.torque += glm::cross(arm, force * mass);
      break;
    case ForceMode::Impulse:
      pending_.angularImpulse += glm::cross(arm, force);
      break;
    case ForceMode::VelocityChange:
      pending_.angularImpulse += glm::cross(arm, force * mass);
      break;
  }
}

Vec3 Rigidbody::worldCenterOfMass() const { return transform().position() + transform().rotation() * centerOfMass; }

// With angular velocity (0, 2, 0), a point at (1, 0, 0) from the centre of mass gains (0, 0, -2).
Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
  return velocity + glm::cross(angularVelocity, worldPoint - worldCenterOfMass());
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* p = PhysicsWorld::of(world())) p->bodyChanged(*this);
}

void Rigidbody::OnDisable() {
  if (PhysicsWorld* p = PhysicsWorld::of(world())) p->bodyLeaving(*this);
}

void Rigidbody::describe(Kind<Rigidbody>& k) {
  k.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("centerOfMass", &Rigidbody::centerOfMass)
      .state("velocity", &Rigidbody::velocity)
      .state("angularVelocity", &Rigidbody::angularVelocity);
}

}  // namespace engine
