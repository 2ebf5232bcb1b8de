#pragma once
// The navigation behind a World, on Recast and Detour. The mesh is built from the drivable
// surfaces (the colliders of objects on the road layer, or their MeshRenderer where they have
// no collider, and NavWalkable objects) when an
// agent first needs it, and again after those surfaces changed (a level's roads switched
// on). The agents move as one crowd on every physics step, so that a paused game (time
// scale 0) holds the traffic still.
//
// Ownership as for the physics world: `world.own(engine::NavWorld::attach(world));`
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/World.h"

namespace engine {

class NavMeshAgent;
class NavMeshObstacle;

struct NavBuildSettings {
  float cellSize = 0.5f;     // metres, across
  float cellHeight = 0.1f;   // metres, up
  float agentRadius = 1.0f;  // the mesh keeps this far from the road's edge
  float agentHeight = 1.6f;
  float agentClimb = 0.4f;  // a kerb the cars may mount
  float maxSlope = 35;      // degrees
  int tileSize = 96;        // cells a side
};

class NavWorld : public Subsystem {
 public:
  static std::unique_ptr<NavWorld> attach(World& world);
  static NavWorld* of(const World& world);
  ~NavWorld() override;
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  World& world() const { return world_; }
  NavBuildSettings settings;

  // Builds the mesh now when the surfaces changed since the last build; false when there is
  // nothing drivable in the scene.
  bool ensureBuilt();
  // Forgets the mesh, so that the next need builds it again from the surfaces.
  void invalidate();
  struct Stats {
    int sources = 0;  // surfaces that went into the mesh
    int tiles = 0;
    int polygons = 0;
    int builds = 0;
    double buildMs = 0;  // the last build
    int agents = 0;
  };
  Stats stats() const;
  // The nearest point of the mesh within `reach` metres; false when there is none.
  bool nearestPoint(const Vec3& p, Vec3& out, float reach = 4);
  // Length of the shortest path over the mesh; negative when either end is off the mesh or
  // no path joins them.
  float pathLength(const Vec3& from, const Vec3& to);
  // The corners of the shortest path, from the nearest mesh point to `from` on; empty when
  // there is none. It may stop short where the goal cannot be reached.
  std::vector<Vec3> findPath(const Vec3& from, const Vec3& to);

  // One crowd update, as a physics step runs it (benchmarks call it directly).
  void step(float dt);

  // ---- Subsystem ----
  void fixedStep(float dt) override { step(dt); }
  void activeChanged(SceneObject& obj, bool active) override;
  void objectDestroyed(SceneObject& obj) override;
  void moved(SceneObject& obj) override;

  // ---- from the components ----
  void agentEnabled(NavMeshAgent& a);
  void agentDisabled(NavMeshAgent& a);
  bool destinationSet(NavMeshAgent& a);
  void obstacleEnabled(NavMeshObstacle& o);
  void obstacleDisabled(NavMeshObstacle& o);

  struct Impl;

 private:
  explicit NavWorld(World& world);
  World& world_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
