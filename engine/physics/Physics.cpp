/*
 * Static entry points that forward to the current world's physics, looked up afresh on each call.
 * Without physics a ray misses, setting gravity does nothing and reading it gives a default.
 */
#include "engine/physics/Physics.h"

#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

namespace {
// World::current() is asked for only once a world is known to exist.
PhysicsWorld* running() { return World::exists() ? PhysicsWorld::of(World::current()) : nullptr; }
}  // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask, RaycastHit& out,
                      QueryTriggers triggers) {
  PhysicsWorld* p = running();
  return p != nullptr && p->raycast(origin, direction, maxDistance, layerMask, out, triggers);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& out, float maxDistance, int layerMask) {
  // The argument order picks the overload: with `out` third, triggers are always ignored.
  return Raycast(origin, direction, maxDistance, layerMask, out, QueryTriggers::Ignore);
}

Vec3 Physics::gravity() {
  PhysicsWorld* p = running();
  return p ? p->gravity() : Vec3(0, -9.81f, 0);
}

void Physics::setGravity(const Vec3& g) {
  if (PhysicsWorld* p = running()) p->setGravity(g);
}

}  // namespace engine
