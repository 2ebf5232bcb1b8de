#pragma once
// Something that drives itself over the navigation mesh: a traffic car, an opponent, a
// crossing cart. It follows the shortest corridor to its destination, keeps to the mesh
// (the road), steers round other agents and round obstacles (the bus), and carries its
// object along on the ground, facing the way it goes.
//
// NavMeshAgent  speed            top speed, m/s
//               acceleration     m/s², also how hard it brakes
//               angularSpeed     how fast the object turns to face its travel, degrees/s
//               radius, height   the disc other agents keep clear of, metres
//               stoppingDistance closer than this to the destination it stops
//               baseOffset       height of the object's origin above the mesh
//               isStopped        holds the agent where it is (it brakes), keeping its path
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"

namespace engine {

class NavWorld;
class LaneTraffic;

class NavMeshAgent : public Component {
 public:
  float speed = 8;
  float acceleration = 8;
  float angularSpeed = 240;
  float radius = 1;
  float height = 1.6f;
  float stoppingDistance = 0;
  float baseOffset = 0;
  bool isStopped = false;

  // Plans the path at once: remainingDistance is the length of the new path from this call
  // on, never a leftover of the old one. False when there is no mesh or the point is far off it.
  bool SetDestination(const Vec3& target);
  const Vec3& destination() const { return destination_; }
  bool hasPath() const { return hasDestination_; }
  // Metres left along the path; infinity when the agent has no destination. Far from the
  // goal it counts the next few corners and then the straight line on, which never makes
  // a distant goal look near.
  float remainingDistance() const { return remaining_; }
  Vec3 velocity() const { return velocity_; }
  // Puts the agent at a point without driving there (it keeps its destination).
  void Warp(const Vec3& position);

  void OnEnable() override;
  void OnDisable() override;
  static void describe(Kind<NavMeshAgent>& k);
  // Puts a value the navigation cannot drive with (a negative or absurd speed, a radius or
  // height of zero or less, no acceleration) back to a sound one, with one warning naming the
  // object and the field.
  void checkValues();

 private:
  friend class NavWorld;
  unsigned warnedFields_ = 0;
  friend class LaneTraffic;
  Vec3 destination_{0, 0, 0};
  Vec3 requested_{0, 0, 0};  // what the crowd was last asked for; a scenario may write destination_
  bool hasDestination_ = false;
  float remaining_ = 1e30f;
  Vec3 velocity_{0, 0, 0};
  int crowdIndex_ = -1;
  bool planned_ = false;  // remaining_ holds the planned length until the crowd has the path
  bool moved_ = false;    // someone else placed the object
  float appliedSpeed_ = -1;
  float blockedFor_ = 0;   // seconds it has stood for an obstacle in its way
  bool offMesh_ = false;   // said once that it is nowhere near a road
  bool sidestep_ = false;  // steering off to the side of a lane car in its way
};

// Something agents keep clear of without it being an agent: the bus. Its footprint is a
// box in the object's space; agents steer round it and brake when it is in their way.
class NavMeshObstacle : public Component {
 public:
  Vec3 center{0, 0, 0};
  Vec3 size{2.5f, 3, 12};

  void OnEnable() override;
  void OnDisable() override;
  static void describe(Kind<NavMeshObstacle>& k);

 private:
  friend class NavWorld;
  int firstProxy_ = -1;
  int proxies_ = 0;
  Vec3 last_{0, 0, 0};
  bool seen_ = false;
};

// Marks an object as drivable ground for the mesh, for surfaces that are not on the road
// layer (a car park, a bus bay). Its MeshRenderer's shape is used, or a box `size` at
// `center` in its own space when it has none.
class NavWalkable : public Component {
 public:
  Vec3 center{0, 0, 0};
  Vec3 size{0, 0, 0};
  static void describe(Kind<NavWalkable>& k);
};

}  // namespace engine
