#include "engine/physics/CharacterController.h"

#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void CharacterController::SimpleMove(const Vec3& speed) { wanted_ = {speed.x, 0, speed.z}; }

void CharacterController::OnEnable() {
  if (PhysicsWorld* p = PhysicsWorld::of(world())) p->characterChanged(*this);
}

void CharacterController::OnDisable() {
  // Cleared so that a walker enabled again does not set off at its old speed.
  wanted_ = velocity = Vec3(0, 0, 0);
  if (PhysicsWorld* p = PhysicsWorld::of(world())) p->characterLeaving(*this);
}

void CharacterController::describe(Kind<CharacterController>& k) {
  using C = CharacterController;
  k.field("radius", &C::radius)
      .field("height", &C::height)
      .field("center", &C::center)
      .field("stepOffset", &C::stepOffset)
      .field("slopeLimit", &C::slopeLimit)
      .state("isGrounded", &C::isGrounded)
      .state("velocity", &C::velocity);
}

}  // namespace engine
