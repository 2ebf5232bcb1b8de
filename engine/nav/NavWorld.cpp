#include "engine/nav/NavWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/Looks.h"
#include "engine/nav/LaneTraffic.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuild.h"
#include "engine/physics/Collider.h"
#include "engine/world/Guide.h"
#include "engine/world/RoadNetwork.h"

namespace engine {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Bounds both the polygons of a path and its corners, so the two buffers in plan() live on the
// stack.
constexpr int kMaxPath = 512;
constexpr float kPatience = 3;  // seconds a car waits for an obstacle in its way
constexpr float kCreep = 2.5f;  // m/s, how it then edges past
// How far off the mesh a point may be and still count as on it: a car's origin sits on the
// road, a destination marker may stand on the pavement.
constexpr float kSnap[3] = {6, 4, 6};

// Detour's objects come from its dtAlloc functions and must go back through the matching dtFree,
// not through delete.
struct NavMeshDel {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDel {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDel {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// An object on the road layer counts only with a MeshRenderer, while a NavWalkable counts on
// whatever layer it is.
bool isSurface(const SceneObject& o) {
  return (o.layer == kRoadLayer && o.GetComponent<MeshRenderer>() != nullptr) ||
         o.GetComponent<NavWalkable>() != nullptr;
}

// Heading in degrees with +z as zero: (0, 0, 1) gives 0 and (1, 0, 0) gives 90. The height
// component is ignored.
float flatYaw(const Vec3& v) { return std::atan2(v.x, v.z) * math::kRad2Deg; }

}  // namespace

struct NavWorld::Impl {
  NavWorld& owner;
  std::unique_ptr<dtNavMesh, NavMeshDel> mesh;
  std::unique_ptr<dtNavMeshQuery, QueryDel> query;
  std::unique_ptr<dtCrowd, CrowdDel> crowd;
  dtQueryFilter filter;
  int capacity = 0;
  bool dirty = true;
  bool warned = false;
  std::uint64_t builtKey = 0;
  Stats stats;
  std::vector<NavMeshAgent*> agents;
  // How many listed agents each object carries: most objects that move carry none, and the
  // check for one runs for every move.
  std::unordered_map<const SceneObject*, int> agentHosts;
  std::vector<NavMeshObstacle*> obstacles;
  // Crowd slot -> the obstacle whose footprint it stands for.
  std::vector<NavMeshObstacle*> proxyOwner;
  bool writing = false;  // our own moves of agent objects
  // Cars on the road plan's lanes; the crowd keeps a still slot for each, so that the mesh's
  // agents steer round them.
  LaneTraffic lanes;
  const RoadNetwork* lanesOf = nullptr;
  bool lanesTried = false;
  std::vector<LaneTraffic::Body> others;
  struct Before {
    NavMeshAgent* agent;
    Vec3 was;
    LaneTraffic::Body body;
    bool solid;
  };
  std::vector<Before> before;
  std::vector<LaneTraffic::Body> laneCars;

  void ensureLanes() {
    const RoadNetwork* net = roads::find(owner.world());
    if (lanesTried && net == lanesOf) return;
    lanesTried = true;
    lanesOf = net;
    if (net == nullptr) {
      lanes.clear();
      return;
    }
    lanes.build(*net);
  }

  // A lane car's still slot in the crowd, where the car is.
  void holdSlot(NavMeshAgent& a) {
    if (!crowd) return;
    if (a.crowdIndex_ < 0) {
      dtCrowdAgentParams p = paramsOf(a);
      p.maxSpeed = 0;
      // The disc the mesh's agents steer round covers the whole car, nose to tail.
      p.radius = std::max(a.radius, footprintOf(a).halfLength);
      const Vec3 at = a.transform().position();
      const float pos[3] = {at.x, at.y - a.baseOffset, at.z};
      a.crowdIndex_ = crowd->addAgent(pos, &p);
      if (a.crowdIndex_ < 0) return;
    }
    dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
    ag->state = DT_CROWDAGENT_STATE_INVALID;
    const Vec3 at = a.transform().position();
    dtVset(ag->npos, at.x, at.y - a.baseOffset, at.z);
    dtVset(ag->vel, a.velocity_.x, 0, a.velocity_.z);
    dtVcopy(ag->dvel, ag->vel);
  }
  void releaseSlot(NavMeshAgent& a) {
    if (crowd && a.crowdIndex_ >= 0) crowd->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
  }

  explicit Impl(NavWorld& o) : owner(o) {
    // A polygon passes when it shares a flag with the include mask and none with the exclude mask,
    // so one without flags would be impassable even here.
    filter.setIncludeFlags(0xffff);
    filter.setExcludeFlags(0);
  }

  // The extents are half sizes: kSnap searches a box 12 m by 8 m by 12 m around the point. Detour
  // reports success with a zero ref when the box holds no polygon, hence the second test.
  bool findNearest(const Vec3& p, dtPolyRef& ref, float out[3], const float* extents = kSnap) const {
    if (!query) return false;
    const float pos[3] = {p.x, p.y, p.z};
    ref = 0;
    if (dtStatusFailed(query->findNearestPoly(pos, extents, &filter, &ref, out)) || ref == 0) return false;
    return true;
  }

  // Length of the path and the point it ends at (the nearest reachable one); negative when none.
  float plan(const Vec3& from, const Vec3& to, dtPolyRef& endRef, float end[3],
             std::vector<Vec3>* points = nullptr) const {
    // Both ends are snapped to the mesh, A* finds the chain of polygons between them, and the
    // straight path pulls that chain tight into corners. The length is the sum over the corners:
    // (0,0,0), (3,0,4), (3,0,10) gives 5 + 6 = 11.
    dtPolyRef startRef = 0;
    float start[3];
    if (!findNearest(from, startRef, start) || !findNearest(to, endRef, end)) return -1;
    dtPolyRef path[kMaxPath];
    int n = 0;
    if (dtStatusFailed(query->findPath(startRef, endRef, start, end, &filter, path, &n, kMaxPath)) || n == 0) return -1;
    if (path[n - 1] != endRef) {
      // The goal cannot be reached: the path ends as close to it as the mesh allows.
      endRef = path[n - 1];
      float closest[3];
      // The end must lie on the polygon the path really reaches, since callers hand the ref and
      // the point to the crowd as a pair.
      query->closestPointOnPoly(endRef, end, closest, nullptr);
      std::copy(closest, closest + 3, end);
    }
    float corners[kMaxPath * 3];
    int nc = 0;
    if (dtStatusFailed(query->findStraightPath(start, end, path, n, corners, nullptr, nullptr, &nc, kMaxPath)))
      return -1;
    float length = 0;
    for (int i = 1; i < nc; ++i) length += dtVdist(&corners[(i - 1) * 3], &corners[i * 3]);
    if (points != nullptr)
      for (int i = 0; i < nc; ++i) points->emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    return length;
  }

  dtCrowdAgentParams paramsOf(const NavMeshAgent& a) const {
    dtCrowdAgentParams p{};
    p.radius = a.radius;
    p.height = a.height;
    p.maxAcceleration = a.acceleration;
    // A stopped agent keeps its slot and its path and merely gets a top speed of zero; a negative
    // speed counts as zero too.
    p.maxSpeed = a.isStopped ? 0 : std::max(0.0f, a.speed);
    // Ranges grow with the car but have a floor: a radius of 1 gives 12 m here, a radius of 2
    // gives 20 m.
    p.collisionQueryRange = std::max(a.radius * 10, 12.0f);
    p.pathOptimizationRange = std::max(a.radius * 30, 30.0f);
    p.separationWeight = 1;
    p.updateFlags =
        DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = nullptr;
    return p;
  }

  int slotsNeeded() const {
    int n = static_cast<int>(agents.size());
    for (const NavMeshObstacle* o : obstacles) n += proxyCount(*o);
    return n;
  }
  // Circles needed to cover the footprint lengthwise, one per width: 12 m by 2.5 m is 4.8, rounded
  // to 5. The floor on the width avoids a division by zero, and the count stays within 1 to 8. The
  // size is read afresh on each call, so enlarging an obstacle can raise the slots needed.
  static int proxyCount(const NavMeshObstacle& o) {
    const float width = std::max(0.5f, o.size.x);
    return std::clamp(static_cast<int>(std::lround(o.size.z / width)), 1, 8);
  }

  // A fresh crowd holding every agent and obstacle; after a rebuild or when it is full.
  void rebuildCrowd() {
    if (!mesh) return;
    for (NavMeshAgent* a : agents) a->crowdIndex_ = -1;
    for (NavMeshObstacle* o : obstacles) o->firstProxy_ = -1;
    proxyOwner.clear();
    capacity = std::max(64, static_cast<int>(nextCapacity(slotsNeeded())));
    crowd.reset(dtAllocCrowd());
    if (!crowd->init(capacity, 3.0f, mesh.get())) {
      crowd.reset();
      return;
    }
    dtObstacleAvoidanceParams oa = *crowd->getObstacleAvoidanceParams(0);
    // Few samples: traffic is sparse and a car that swerves late still looks like a car.
    oa.velBias = 0.5f;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(0, &oa);
    proxyOwner.assign(static_cast<std::size_t>(capacity), nullptr);
    for (NavMeshAgent* a : agents) {
      if (lanes.drives(*a))
        holdSlot(*a);
      else
        addToCrowd(*a);
    }
    for (NavMeshObstacle* o : obstacles) addProxies(*o);
  }
  static unsigned nextCapacity(int n) {
    unsigned c = 64;
    while (c < static_cast<unsigned>(n) + 8) c <<= 1;
    return c;
  }

  // Takes a slot at the mesh point nearest the object, or leaves the index at -1 if there is none.
  // step() tries such an agent again each time, so offMesh_ keeps the warning to one until the
  // agent has been on the mesh.
  void addToCrowd(NavMeshAgent& a) {
    if (!crowd) return;
    dtPolyRef ref = 0;
    float pos[3];
    // The offset is taken off here and added again in writeBack(), so the crowd works at road
    // height.
    const Vec3 at = a.transform().position() - Vec3(0, a.baseOffset, 0);
    if (!findNearest(at, ref, pos)) {
      if (!a.offMesh_)
        Log::Warning("navigation: " + a.gameObject().path() + " is not on or near a road; it stays where it is");
      a.offMesh_ = true;
      return;
    }
    a.offMesh_ = false;
    const dtCrowdAgentParams p = paramsOf(a);
    a.crowdIndex_ = crowd->addAgent(pos, &p);
    // Records what the crowd was told, so that step() can see when the wanted speed has departed
    // from it.
    a.appliedSpeed_ = p.maxSpeed;
    if (a.crowdIndex_ < 0) return;
    // A new slot has no target, so an agent under way has its path planned again, without a
    // warning if that fails.
    if (a.hasDestination_) request(a, false);
  }

  // Stands a row of circles in for a long obstacle, since a crowd agent can only be round. All
  // start at the object's origin; moveProxies() spreads them along its length. A width of 2.5 m
  // gives a radius of 1.25 + 0.2 = 1.45 m.
  void addProxies(NavMeshObstacle& o) {
    if (!crowd) return;
    const int n = proxyCount(o);
    o.firstProxy_ = -1;
    o.proxies_ = 0;
    for (int i = 0; i < n; ++i) {
      dtCrowdAgentParams p{};
      p.radius = std::max(0.5f, o.size.x * 0.5f) + 0.2f;
      p.height = std::max(1.0f, o.size.y);
      p.maxSpeed = 0;
      p.collisionQueryRange = 1;
      p.pathOptimizationRange = 1;
      const Vec3 c = o.transform().position();
      const float pos[3] = {c.x, c.y, c.z};
      const int idx = crowd->addAgent(pos, &p);
      // With the crowd full, the obstacle makes do with the proxies it got; proxies_ holds that
      // count and the spacing follows it.
      if (idx < 0) break;
      // The crowd never moves a slot in this state, yet every agent sees it as a neighbour.
      crowd->getEditableAgent(idx)->state = DT_CROWDAGENT_STATE_INVALID;
      if (o.firstProxy_ < 0) o.firstProxy_ = idx;
      proxyOwner[static_cast<std::size_t>(idx)] = &o;
      ++o.proxies_;
    }
    // The first move then has no earlier position to measure from and gives zero velocity instead
    // of a leap.
    o.seen_ = false;
  }

  // Searches the owner table instead of counting on from firstProxy_, because the crowd hands out
  // whichever slots are free and they need not be adjacent.
  void removeProxies(NavMeshObstacle& o) {
    if (crowd)
      for (std::size_t i = 0; i < proxyOwner.size(); ++i)
        if (proxyOwner[i] == &o) {
          crowd->removeAgent(static_cast<int>(i));
          proxyOwner[i] = nullptr;
        }
    o.firstProxy_ = -1;
    o.proxies_ = 0;
  }

  // Plans `a`'s path now, so that its remaining distance is the new path's from this moment.
  bool request(NavMeshAgent& a, bool replan) {
    // Noted before anything can fail, so step() does not ask for the same unreachable destination
    // again on every step.
    a.requested_ = a.destination_;
    if (!crowd || a.crowdIndex_ < 0) {
      a.remaining_ = kInfinity;
      return false;
    }
    dtPolyRef endRef = 0;
    float end[3];
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
    // Starts from the crowd's own position, not the object's. The end may be short of the
    // destination, and the crowd is then sent to that reachable point.
    const float length = plan(Vec3(ag->npos[0], ag->npos[1], ag->npos[2]), a.destination_, endRef, end);
    if (length < 0) {
      if (replan) Log::Warning("navigation: no road leads " + a.gameObject().path() + " to its destination");
      // Drops the former target too, or the agent would go on driving to the previous destination.
      crowd->resetMoveTarget(a.crowdIndex_);
      a.remaining_ = kInfinity;
      a.planned_ = false;
      return false;
    }
    crowd->requestMoveTarget(a.crowdIndex_, endRef, end);
    a.remaining_ = length;
    a.planned_ = true;
    return true;
  }

  void refreshRemaining(NavMeshAgent& a, const dtCrowdAgent& ag) const {
    // The crowd spreads its own path search over several updates, and until that is done its
    // corners do not yet describe the new path.
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) return;  // still the planned length
    a.planned_ = false;
    if (ag.ncorners == 0) {
      a.remaining_ = dtVdist2D(ag.npos, ag.targetPos);
      return;
    }
    float d = dtVdist2D(ag.npos, &ag.cornerVerts[0]);
    for (int i = 1; i < ag.ncorners; ++i) d += dtVdist2D(&ag.cornerVerts[(i - 1) * 3], &ag.cornerVerts[i * 3]);
    // The crowd keeps just the next few corners. When the last is not the path's end, a straight
    // line covers the rest, so the figure is a lower estimate that sharpens as the agent nears its
    // goal.
    if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
      d += dtVdist2D(&ag.cornerVerts[(ag.ncorners - 1) * 3], ag.targetPos);
    a.remaining_ = d;
  }

  // An agent brakes for an obstacle in its way, closer than it needs to stop plus a car length.
  bool obstacleAhead(const NavMeshAgent& a, const dtCrowdAgent& ag, const float** laneCar = nullptr) const {
    const float v = dtVlen(ag.vel);
    // Towards the next corner: the way it means to go, even while it stands.
    if (ag.ncorners == 0) return false;
    const float dir[3] = {ag.cornerVerts[0] - ag.npos[0], 0, ag.cornerVerts[2] - ag.npos[2]};
    const float dl = std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]);
    if (dl < 0.1f) return false;
    const float reach = v * v / (2 * std::max(1.0f, a.acceleration)) + 2 * a.radius + 3;
    for (std::size_t i = 0; i < proxyOwner.size(); ++i) {
      if (proxyOwner[i] == nullptr) continue;
      const dtCrowdAgent* p = crowd->getAgent(static_cast<int>(i));
      const float dx = p->npos[0] - ag.npos[0], dz = p->npos[2] - ag.npos[2];
      const float along = (dx * dir[0] + dz * dir[2]) / dl;
      if (along <= 0 || along > reach + p->params.radius) continue;
      const float across = std::abs(dx * dir[2] - dz * dir[0]) / dl;
      if (across < a.radius + p->params.radius) return true;
    }
    // A car of the lanes in its way: they keep to their lane, so it is this one that waits.
    for (const NavMeshAgent* o : agents) {
      if (o == &a || o->crowdIndex_ < 0 || !lanes.drives(*o)) continue;
      const dtCrowdAgent* p = crowd->getAgent(o->crowdIndex_);
      const float dx = p->npos[0] - ag.npos[0], dz = p->npos[2] - ag.npos[2];
      const float along = (dx * dir[0] + dz * dir[2]) / dl;
      if (along <= 0 || along > reach + p->params.radius + 6) continue;
      // Its disc is as long as the car; across its lane it is narrower.
      const float across = std::abs(dx * dir[2] - dz * dir[0]) / dl;
      if (across < a.radius + 1.4f) {
        if (laneCar != nullptr) *laneCar = p->npos;
        return true;
      }
    }
    return false;
  }

  void moveProxies(float dt) {
    for (NavMeshObstacle* o : obstacles) {
      if (o->firstProxy_ < 0 || !o->isActiveAndEnabled()) continue;
      const Transform& t = o->transform();
      const Vec3 c = t.transformPoint(o->center);
      // Obstacles are moved by other code, so their velocity is worked out from the change of
      // position since the last step.
      const Vec3 vel = o->seen_ && dt > 0 ? (c - o->last_) / dt : Vec3(0);
      o->last_ = c;
      o->seen_ = true;
      const Vec3 along = t.rotation() * Vec3(0, 0, 1);
      int k = 0;
      for (std::size_t i = 0; i < proxyOwner.size(); ++i) {
        if (proxyOwner[i] != o) continue;
        // Spreads the circles evenly from -0.5 to 0.5. For 5 proxies on a 12 m by 2.5 m bus, the
        // factors -0.5, -0.25, 0, 0.25, 0.5 times 9.5 m put the outer centres 4.75 m from the
        // middle, and their radius covers the ends.
        const float f = o->proxies_ > 1 ? (static_cast<float>(k) / static_cast<float>(o->proxies_ - 1) - 0.5f) : 0;
        const float len = std::max(0.0f, o->size.z - o->size.x);
        const Vec3 p = c + along * (f * len);
        dtCrowdAgent* ag = crowd->getEditableAgent(static_cast<int>(i));
        dtVset(ag->npos, p.x, p.y, p.z);
        dtVset(ag->vel, vel.x, 0, vel.z);
        // Avoidance looks at a neighbour's desired velocity as well as its actual one, so both
        // must agree.
        dtVcopy(ag->dvel, ag->vel);
        ++k;
      }
    }
  }

  void writeBack(float dt) {
    // While this is set, moved() ignores the position changes made here; otherwise every agent
    // would give up its slot and be planned anew on the next step.
    writing = true;
    for (NavMeshAgent* a : agents) {
      if (a->crowdIndex_ < 0) continue;
      const dtCrowdAgent* ag = crowd->getAgent(a->crowdIndex_);
      if (ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
      refreshRemaining(*a, *ag);
      a->velocity_ = Vec3(ag->vel[0], ag->vel[1], ag->vel[2]);
      Transform& t = a->transform();
      t.setPosition(Vec3(ag->npos[0], ag->npos[1] + a->baseOffset, ag->npos[2]));
      const Vec3 flat(ag->vel[0], 0, ag->vel[2]);
      // Near standstill the direction of the velocity is mostly jitter, so the car keeps its
      // heading.
      if (glm::length(flat) > 0.3f) {
        const float current = t.eulerAngles().y;
        const float target = flatYaw(flat);
        // The turn is limited per step: 120 degrees a second at a step of 0.02 s allows 2.4
        // degrees.
        const float turned = math::moveTowards(0, math::deltaAngle(current, target), a->angularSpeed * dt);
        t.setRotation(math::fromEuler({0, current + turned, 0}));
      }
    }
    writing = false;
  }
};

NavWorld::NavWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {}

NavWorld::~NavWorld() {
  // Agents and obstacles may outlive this object, so they must not keep slot numbers of a crowd
  // that is gone.
  for (NavMeshAgent* a : impl_->agents) a->crowdIndex_ = -1;
  for (NavMeshObstacle* o : impl_->obstacles) o->firstProxy_ = -1;
  impl_->crowd.reset();
  world_.removeSubsystem(this);
}

bool NavWorld::ensureBuilt() {
  Impl& m = *impl_;
  if (!m.dirty) return m.mesh != nullptr;
  // Cleared before the build, so a scene without roads is not gathered again on each step, only
  // after the next change.
  m.dirty = false;
  std::vector<std::string> skipped;
  const NavGeometry g = gatherSurfaces(world_, skipped);
  for (const std::string& s : skipped) Log::Warning("navigation: left out " + s);
  const std::uint64_t key = g.key(settings);
  // Switching objects off and on again can leave the same surfaces; mesh, crowd and running paths
  // then stay as they are.
  if (m.mesh && key == m.builtKey) return true;
  const auto t0 = std::chrono::steady_clock::now();
  std::string error;
  int tiles = 0, polys = 0;
  dtNavMesh* mesh = buildNavMesh(g, settings, tiles, polys, error);
  // The crowd and the query refer to the old mesh and must go before it.
  m.crowd.reset();
  m.query.reset();
  m.mesh.reset(mesh);
  m.builtKey = key;
  m.stats.sources = g.sources;
  m.stats.tiles = tiles;
  m.stats.polygons = polys;
  m.stats.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  ++m.stats.builds;
  for (NavMeshAgent* a : m.agents) a->crowdIndex_ = -1;
  for (NavMeshObstacle* o : m.obstacles) o->firstProxy_ = -1;
  if (!mesh) {
    // Without agents nobody misses the mesh, so the warning then comes only once.
    if (!m.agents.empty() || !m.warned) Log::Warning("navigation: no mesh: " + error);
    m.warned = true;
    return false;
  }
  m.query.reset(dtAllocNavMeshQuery());
  if (dtStatusFailed(m.query->init(mesh, 4096))) {
    m.query.reset();
    m.mesh.reset();
    return false;
  }
  Log::Info("navigation: mesh of " + std::to_string(polys) + " polygons in " + std::to_string(tiles) + " tiles from " +
            std::to_string(g.sources) + " surfaces, " + std::to_string(static_cast<int>(m.stats.buildMs)) + " ms");
  m.rebuildCrowd();
  return true;
}

void NavWorld::invalidate() {
  impl_->dirty = true;
  // Setting only the dirty flag would let unchanged surfaces keep the old mesh through the key
  // comparison.
  impl_->builtKey = 0;
}

NavWorld::Stats NavWorld::stats() const {
  Stats s = impl_->stats;
  s.agents = static_cast<int>(impl_->agents.size());
  return s;
}

bool NavWorld::nearestPoint(const Vec3& p, Vec3& out, float reach) {
  if (!ensureBuilt()) return false;
  // `reach` is half the side of the search box on all three axes, height included.
  const float ext[3] = {reach, reach, reach};
  dtPolyRef ref = 0;
  float pos[3];
  if (!impl_->findNearest(p, ref, pos, ext)) return false;
  out = Vec3(pos[0], pos[1], pos[2]);
  return true;
}

float NavWorld::pathLength(const Vec3& from, const Vec3& to) {
  if (!ensureBuilt()) return -1;
  dtPolyRef endRef = 0;
  float end[3];
  const float length = impl_->plan(from, to, endRef, end);
  // A path that stops short of an unreachable goal does not join the two points.
  if (length < 0 || dtVdist(end, &to.x) > kSnap[0] * 2) return -1;
  return length;
}

std::vector<Vec3> NavWorld::findPath(const Vec3& from, const Vec3& to) {
  std::vector<Vec3> points;
  if (!ensureBuilt()) return points;
  dtPolyRef endRef = 0;
  float end[3];
  if (impl_->plan(from, to, endRef, end, &points) < 0) points.clear();
  return points;
}

void NavWorld::step(float dt) {
  Impl& m = *impl_;
  if (m.agents.empty()) return;
  if (!ensureBuilt() || !m.crowd) return;
  if (m.slotsNeeded() > m.capacity) m.rebuildCrowd();
  bool anyCrowd = false;
  for (NavMeshAgent* a : m.agents) a->checkValues();
  for (NavMeshAgent* a : m.agents) {
    bool replan = false;
    if (a->moved_) {
      a->moved_ = false;
      if (m.lanes.drives(*a)) {
        // Placed somewhere new: it joins the lanes again from there.
        m.lanes.remove(*a);
        replan = a->hasDestination_;
      }
      m.releaseSlot(*a);
    }
    if (replan || (a->hasDestination_ && a->requested_ != a->destination_)) destinationSet(*a);
    if (m.lanes.drives(*a)) {
      m.holdSlot(*a);
      continue;
    }
    if (a->crowdIndex_ < 0) m.addToCrowd(*a);
    if (a->crowdIndex_ >= 0) anyCrowd = true;
  }
  m.moveProxies(dt);
  // The lane cars brake for the bus and for the agents of the mesh.
  m.others.clear();
  for (NavMeshObstacle* o : m.obstacles)
    if (o->isActiveAndEnabled()) m.others.push_back(footprintOf(*o));
  for (NavMeshAgent* a : m.agents)
    if (!m.lanes.drives(*a) && a->crowdIndex_ >= 0) m.others.push_back(footprintOf(*a));
  m.writing = true;
  m.lanes.step(dt, m.agents, m.others);
  m.writing = false;
  if (!anyCrowd) return;
  for (NavMeshAgent* a : m.agents)
    if (m.lanes.drives(*a)) m.holdSlot(*a);
  for (NavMeshAgent* a : m.agents) {
    if (a->crowdIndex_ < 0 || m.lanes.drives(*a)) continue;
    const dtCrowdAgent* ag = m.crowd->getAgent(a->crowdIndex_);
    float want = a->isStopped ? 0 : std::max(0.0f, a->speed);
    // Braking for something in the way is an emergency stop, not the agent's gentle one.
    float accel = a->acceleration;
    const float* laneCar = nullptr;
    if (want > 0 && m.obstacleAhead(*a, *ag, &laneCar)) {
      accel = std::max(accel, 8.0f);
      // A car stops for the bus; one that has stood behind it a while creeps round it, as a
      // driver would, and lets the crowd's steering find the way past.
      if (dtVlen(ag->vel) < 0.5f) a->blockedFor_ += dt;
      want = a->blockedFor_ < kPatience ? 0 : std::min(want, kCreep);
      if (want > 0 && laneCar != nullptr && ag->ncorners > 0) {
        // A lane car keeps its lane: this one steers off to the side away from it.
        const float dir[2] = {ag->cornerVerts[0] - ag->npos[0], ag->cornerVerts[2] - ag->npos[2]};
        const float to[2] = {laneCar[0] - ag->npos[0], laneCar[2] - ag->npos[2]};
        const float side = dir[0] * to[1] - dir[1] * to[0] > 0 ? -1.0f : 1.0f;
        const float len = std::max(1e-3f, std::sqrt(dir[0] * dir[0] + dir[1] * dir[1]));
        const float c = std::cos(0.9f), sn = std::sin(0.9f) * side;
        const float v[3] = {(dir[0] * c - dir[1] * sn) / len * kCreep, 0, (dir[0] * sn + dir[1] * c) / len * kCreep};
        m.crowd->requestMoveVelocity(a->crowdIndex_, v);
        a->sidestep_ = true;
      }
    } else {
      a->blockedFor_ = 0;
    }
    if (a->sidestep_ && laneCar == nullptr) {
      a->sidestep_ = false;
      if (a->hasDestination_) m.request(*a, false);
    }
    if (a->hasDestination_ && a->stoppingDistance > 0 && a->remaining_ <= a->stoppingDistance) want = 0;
    // Brake in time for the destination: the crowd alone would only slow down in the last
    // couple of metres and overshoot by the braking distance.
    if (a->hasDestination_ && want > 0) {
      const float left = std::max(0.0f, a->remaining_ - a->stoppingDistance);
      want = std::min(want, std::max(1.0f, std::sqrt(2 * a->acceleration * left)));
    }
    if (std::abs(want - a->appliedSpeed_) > 0.05f || ag->params.maxAcceleration != accel ||
        ag->params.radius != a->radius) {
      dtCrowdAgentParams p = m.paramsOf(*a);
      p.maxSpeed = want;
      p.maxAcceleration = accel;
      m.crowd->updateAgentParameters(a->crowdIndex_, &p);
      a->appliedSpeed_ = want;
    }
  }
  // The mesh's agents never drive into a lane car or into one another: a step that would is
  // taken back.
  m.laneCars.clear();
  m.lanes.bodies(m.laneCars);
  m.before.clear();
  for (NavMeshAgent* a : m.agents)
    if (a->crowdIndex_ >= 0 && !m.lanes.drives(*a)) {
      const dtCrowdAgent* ag = m.crowd->getAgent(a->crowdIndex_);
      Impl::Before b{a, Vec3(ag->npos[0], ag->npos[1], ag->npos[2]), footprintOf(*a), false};
      // Only a solid car counts: a cart or a cone has no body box.
      b.solid = b.body.halfLength != std::max(0.3f, a->radius) || b.body.halfWidth != b.body.halfLength;
      m.before.push_back(b);
    }
  m.crowd->update(dt, nullptr);
  for (Impl::Before& b : m.before) {
    const dtCrowdAgent* ag = m.crowd->getAgent(b.agent->crowdIndex_);
    b.body.centre = Vec2(ag->npos[0], ag->npos[2]);
    const Vec2 v(ag->vel[0], ag->vel[2]);
    if (glm::length(v) > 0.3f) b.body.forward = glm::normalize(v);
  }
  for (Impl::Before& b : m.before) {
    dtCrowdAgent* ag = m.crowd->getEditableAgent(b.agent->crowdIndex_);
    LaneTraffic::Body then = b.body;
    then.centre = Vec2(b.was.x, b.was.z);
    auto back = [&](const LaneTraffic::Body& other) {
      const float reach = b.body.halfLength + b.body.halfWidth + other.halfLength + other.halfWidth + 1;
      if (glm::distance(b.body.centre, other.centre) > reach) return false;
      const float d = overlapDepth(b.body, other);
      return d > -0.3f && d > overlapDepth(then, other);
    };
    bool undo = std::any_of(m.laneCars.begin(), m.laneCars.end(), back);
    if (b.solid)
      for (const Impl::Before& o : m.before) {
        if (undo) break;
        if (&o != &b && o.solid) undo = back(o.body);
      }
    if (undo) {
      dtVset(ag->npos, b.was.x, b.was.y, b.was.z);
      dtVset(ag->vel, 0, 0, 0);
      dtVcopy(ag->nvel, ag->vel);
      b.body.centre = then.centre;
    }
  }
  m.writeBack(dt);
}

void NavWorld::activeChanged(SceneObject& obj, bool) {
  // Only marks the mesh, so a level that switches many roads at once costs one rebuild at the next
  // need.
  if (!impl_->dirty && isSurface(obj)) impl_->dirty = true;
}

void NavWorld::objectDestroyed(SceneObject& obj) {
  Impl& m = *impl_;
  if (!m.dirty && isSurface(obj)) m.dirty = true;
  // The lists hold plain pointers, so the object's components must be taken out before they are
  // gone.
  for (auto& c : obj.components()) {
    if (auto* a = dynamic_cast<NavMeshAgent*>(c.get())) agentDisabled(*a);
    if (auto* o = dynamic_cast<NavMeshObstacle*>(c.get())) obstacleDisabled(*o);
  }
}

void NavWorld::moved(SceneObject& obj) {
  Impl& m = *impl_;
  if (m.writing) return;
  if (!m.dirty && obj.layer == kRoadLayer && isSurface(obj)) m.dirty = true;
  if (m.agents.empty() || !m.agentHosts.contains(&obj)) return;
  if (auto* a = obj.GetComponent<NavMeshAgent>(); a != nullptr && a->crowdIndex_ >= 0) a->moved_ = true;
}

void NavWorld::agentEnabled(NavMeshAgent& a) {
  Impl& m = *impl_;
  a.checkValues();
  if (std::find(m.agents.begin(), m.agents.end(), &a) != m.agents.end()) return;
  m.agents.push_back(&a);
  ++m.agentHosts[&a.gameObject()];
  a.crowdIndex_ = -1;
  if (m.crowd && !m.dirty && m.slotsNeeded() <= m.capacity) m.addToCrowd(a);
}

void NavWorld::agentDisabled(NavMeshAgent& a) {
  Impl& m = *impl_;
  auto it = std::find(m.agents.begin(), m.agents.end(), &a);
  if (it == m.agents.end()) return;
  if (m.crowd && a.crowdIndex_ >= 0) m.crowd->removeAgent(a.crowdIndex_);
  a.crowdIndex_ = -1;
  a.velocity_ = Vec3(0);
  m.lanes.remove(a);
  m.agents.erase(it);
  if (auto host = m.agentHosts.find(&a.gameObject()); host != m.agentHosts.end() && --host->second == 0)
    m.agentHosts.erase(host);
}

bool NavWorld::destinationSet(NavMeshAgent& a) {
  Impl& m = *impl_;
  a.checkValues();
  if (!ensureBuilt()) {
    a.remaining_ = kInfinity;
    return false;
  }
  if (!m.crowd) m.rebuildCrowd();
  if (m.slotsNeeded() > m.capacity) m.rebuildCrowd();
  m.ensureLanes();
  const bool listed = std::find(m.agents.begin(), m.agents.end(), &a) != m.agents.end();
  if (listed && (m.lanes.drives(a) || m.lanes.accepts(a.transform().position(), a.destination_)) && m.lanes.plan(a)) {
    a.requested_ = a.destination_;
    a.planned_ = false;
    m.holdSlot(a);
    return true;
  }
  if (m.lanes.drives(a)) {
    // Sent off the lanes: the crowd drives it from here.
    m.lanes.remove(a);
    m.releaseSlot(a);
  }
  if (a.crowdIndex_ < 0 && listed) m.addToCrowd(a);
  return m.request(a, true);
}

void NavWorld::obstacleEnabled(NavMeshObstacle& o) {
  Impl& m = *impl_;
  if (std::find(m.obstacles.begin(), m.obstacles.end(), &o) != m.obstacles.end()) return;
  m.obstacles.push_back(&o);
  if (m.crowd && m.slotsNeeded() <= m.capacity) m.addProxies(o);
}

void NavWorld::obstacleDisabled(NavMeshObstacle& o) {
  Impl& m = *impl_;
  auto it = std::find(m.obstacles.begin(), m.obstacles.end(), &o);
  if (it == m.obstacles.end()) return;
  // Relies on the owner table, which holds this pointer until the slots are freed.
  m.removeProxies(o);
  m.obstacles.erase(it);
}

}  // namespace engine
