/*
 * Passes a collider's enabling, disabling and field edits on to the physics world, and does
 * nothing when there is none.
 */
#include "engine/physics/Collider.h"

#include "engine/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Rigidbody* Collider::attachedRigidbody() const {
  if (PhysicsWorld* p = PhysicsWorld::of(world())) return p->attachedBodyOf(*this);
  return nullptr;
}

void Collider::watchedChanged() {
  // The object is checked first: a field can be set before the collider belongs to one.
  if (hasObject())
    if (PhysicsWorld* p = PhysicsWorld::of(world())) p->colliderEdited(*this);
}

void Collider::OnEnable() {
  if (PhysicsWorld* p = PhysicsWorld::of(world())) p->colliderChanged(*this);
}

void Collider::OnDisable() {
  if (PhysicsWorld* p = PhysicsWorld::of(world())) p->colliderLeaving(*this);
}

}  // namespace engine
