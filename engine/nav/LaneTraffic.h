#pragma once
// Cars on the lanes of the town's road plan, for both navigation backends. Every road of the
// plan has a right-hand lane each way, 3 m off its centre line; at a junction or bend a lane
// joins the lanes leaving it by curves. A car follows the car ahead by the Intelligent Driver
// Model (a safe time gap, a standing gap, smooth braking), brakes for whatever stands in its
// lane ahead (the bus, an opponent, a cart), waits at a junction until no car is in it on a
// crossing curve and none comes from its right, and passes a standing bus on the other lane
// only when that lane is clear for the whole pass.
//
// Which agents drive here is the navigation's choice: one sent to a junction or bend of the
// plan, or to a point on a lane, from a point on or near a lane. The others keep to the mesh
// (or go straight in the browser build) and count as obstacles for the lane cars.
#include <memory>
#include <vector>

#include "engine/Math.h"

namespace engine {

class NavMeshAgent;
class NavMeshObstacle;
class RoadNetwork;

class LaneTraffic {
 public:
  LaneTraffic();
  ~LaneTraffic();
  LaneTraffic(const LaneTraffic&) = delete;
  LaneTraffic& operator=(const LaneTraffic&) = delete;

  // Takes the plan's lanes; false (and no lanes) when the plan holds no road to drive.
  bool build(const RoadNetwork& net);
  bool empty() const;
  void clear();
  // Whether an agent at `from` sent to `to` drives the lanes.
  bool accepts(const Vec3& from, const Vec3& to) const;

  // Plans the agent's way to its destination; false when no lane leads there.
  bool plan(NavMeshAgent& a);
  void remove(NavMeshAgent& a);
  bool drives(const NavMeshAgent& a) const;
  // Something that is not a lane car and yet takes room on the road: a footprint in the
  // x-z plane, centre, half extents along `forward` and across it.
  struct Body {
    Vec2 centre{0, 0};
    Vec2 forward{0, 1};
    float halfLength = 1;
    float halfWidth = 1;
    float speed = 0;
  };
  void step(float dt, const std::vector<NavMeshAgent*>& agents, const std::vector<Body>& others);
  // The footprints of the lane cars, for the other agents to keep clear of.
  void bodies(std::vector<Body>& out) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// How deep two footprints overlap (separating axes); zero or less when apart.
float overlapDepth(const LaneTraffic::Body& a, const LaneTraffic::Body& b);

// The footprint of an obstacle (its box) or of an agent's object (its largest solid box, or
// its disc when it has none).
LaneTraffic::Body footprintOf(const NavMeshObstacle& o);
LaneTraffic::Body footprintOf(const NavMeshAgent& a);

}  // namespace engine
