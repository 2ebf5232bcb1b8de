/*
 * Puts the rigid body, the collider types and the character controller into the shared Registry
 * instance, each under its own class name as the string key, and keeps no state of its own.
 */
#include "engine/physics/PhysicsKinds.h"

#include "engine/Registry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/GroundCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

void registerPhysicsKinds() {
  Registry& r = Registry::instance();
  r.add<Rigidbody>("Rigidbody");
  r.add<BoxCollider>("BoxCollider");
  r.add<SphereCollider>("SphereCollider");
  r.add<CapsuleCollider>("CapsuleCollider");
  r.add<MeshCollider>("MeshCollider");
  r.add<GroundCollider>("GroundCollider");
  r.add<CharacterController>("CharacterController");
}

}  // namespace engine
