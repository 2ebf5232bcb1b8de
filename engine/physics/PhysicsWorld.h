#pragma once
// The simulation behind a World, on Bullet. It steps once per fixed step, after every
// component's FixedUpdate, then reports trigger enter / stay / exit and collision enter to
// the components of both objects, in the order of the objects' creation.
//
// Ownership: `attach` returns the only owner. Either hand it to the world, which drops its
// subsystems before its objects, or keep it and drop it before the World (declare it after):
//
//   world.own(engine::PhysicsWorld::attach(world));
//
//   engine::World world;
//   auto physics = engine::PhysicsWorld::attach(world);
#include <cstddef>
#include <memory>

#include "engine/Math.h"
#include "engine/World.h"
#include "engine/physics/Physics.h"

namespace engine {

class Collider;
class Rigidbody;
class RaycastVehicle;
class CharacterController;

class PhysicsWorld : public Subsystem {
 public:
  static std::unique_ptr<PhysicsWorld> attach(World& world);
  // The physics world hooked into `world`, or null.
  static PhysicsWorld* of(const World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  World& world() const { return world_; }
  Vec3 gravity() const;
  void setGravity(const Vec3& g);
  bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask, RaycastHit& out,
               QueryTriggers triggers = QueryTriggers::Ignore);

  // What is in the simulation now (after the last step or query).
  struct Stats {
    std::size_t bodies = 0;
    std::size_t staticColliders = 0;
    std::size_t triggers = 0;
    std::size_t triggerContacts = 0;
    std::size_t collisionContacts = 0;
    std::size_t boundsPerStep = 0;  // objects whose bounds the step itself recomputes
  };
  Stats stats() const;

  // Bounds of colliders that are not rigid bodies are computed when they are placed or moved,
  // never in the step: a level's scenery stands still. Benchmarks switch this on to measure
  // against the way every step used to recompute them all.
  void setStaticBoundsEveryStep(bool on);

  // ---- Subsystem ----
  void fixedStep(float dt) override;
  void objectDestroyed(SceneObject& obj) override;
  void moved(SceneObject& obj) override;

  // ---- from the physics components ----
  void colliderChanged(Collider& c);
  void colliderEdited(Collider& c);  // a field was written; known colliders are rebuilt
  void colliderLeaving(Collider& c);
  void bodyChanged(Rigidbody& rb);
  void bodyLeaving(Rigidbody& rb);
  void vehicleChanged(RaycastVehicle& v);
  void vehicleLeaving(RaycastVehicle& v);
  void characterChanged(CharacterController& c);
  void characterLeaving(CharacterController& c);
  Rigidbody* attachedBodyOf(const Collider& c) const;

  struct Impl;

 private:
  explicit PhysicsWorld(World& world);
  World& world_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
