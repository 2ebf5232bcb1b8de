// Navigation where Recast and Detour are not to be had (the browser build): agents drive the
// town's road plan (its RoadNetwork), junction to junction, instead of a navigation mesh. They
// keep the same promises as the mesh version where it matters to the game: a new destination
// has its remaining distance at once, a stopped agent brakes, agents brake for the bus and for
// one another ahead, and a paused game holds them still (they move in physics steps).
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/nav/LaneTraffic.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/world/RoadNetwork.h"

namespace engine {

namespace {

constexpr float kInfinity = 1e30f;

float flatYaw(const Vec3& v) { return std::atan2(v.x, v.z) * math::kRad2Deg; }

// Measured on the ground plane from `from` through the points not yet reached; heights do not
// count. From (0, 0) by (3, 4) to (3, 10) it is 5 + 6 = 11, and with no points left it is 0.
float lengthOf(const Vec3& from, const std::vector<Vec3>& path, std::size_t next) {
  float total = 0;
  Vec3 at = from;
  for (std::size_t i = next; i < path.size(); ++i) {
    total += glm::length(Vec2(path[i].x - at.x, path[i].z - at.z));
    at = path[i];
  }
  return total;
}

}  // namespace

struct NavWorld::Impl {
  std::vector<NavMeshAgent*> agents;
  std::vector<NavMeshObstacle*> obstacles;
  struct Route {
    std::vector<Vec3> points;
    // Index of the first point not yet reached; equal to the size once the route is driven.
    std::size_t next = 0;
    float speed = 0;
  };
  std::unordered_map<NavMeshAgent*, Route> routes;
  Stats stats;
  bool writing = false;
  LaneTraffic lanes;
  const RoadNetwork* lanesOf = nullptr;
  bool lanesTried = false;
  std::vector<LaneTraffic::Body> others;
};

NavWorld::NavWorld(World& world) : world_(world), impl_(std::make_unique<Impl>()) {}

NavWorld::~NavWorld() { world_.removeSubsystem(this); }

// There is nothing to build here: the question is only whether the world has a road plan.
bool NavWorld::ensureBuilt() { return roads::find(world_) != nullptr; }

void NavWorld::invalidate() {}

NavWorld::Stats NavWorld::stats() const {
  Stats s = impl_->stats;
  s.agents = static_cast<int>(impl_->agents.size());
  return s;
}

bool NavWorld::nearestPoint(const Vec3& p, Vec3& out, float reach) {
  const RoadNetwork* net = roads::find(world_);
  if (net == nullptr) return false;
  const RoadNetwork::Spot s = net->nearest({p.x, p.z});
  if (s.edge < 0 || s.distance > reach + net->width * 0.5f) return false;
  // A point on the carriageway is returned as it is; one beside it moves to the centre line at its
  // own height. With a road 8 m wide and a reach of 4, a point 3 m from the centre stays and one 7
  // m away is moved.
  out = s.distance <= net->width * 0.5f ? p : Vec3(s.point.x, p.y, s.point.y);
  return true;
}

std::vector<Vec3> NavWorld::findPath(const Vec3& from, const Vec3& to) {
  std::vector<Vec3> points;
  const RoadNetwork* net = roads::find(world_);
  if (net == nullptr) return points;
  // The plan is flat, its second coordinate being the world's z, so every point takes the height
  // of the start. The goal is added last, even if it lies off the road.
  for (const Vec2& p : net->route({from.x, from.z}, {to.x, to.z})) points.emplace_back(p.x, from.y, p.y);
  points.push_back(to);
  return points;
}

float NavWorld::pathLength(const Vec3& from, const Vec3& to) {
  const std::vector<Vec3> path = findPath(from, to);
  return path.empty() ? -1 : lengthOf(from, path, 0);
}

void NavWorld::step(float dt) {
  Impl& m = *impl_;
  if (m.agents.empty() || dt <= 0) return;
  m.writing = true;
  for (NavMeshAgent* a : m.agents) a->checkValues();
  // A car's step that would take it into a lane car or another car is not taken.
  std::vector<LaneTraffic::Body> laneCars;
  m.lanes.bodies(laneCars);
  auto solid = [](const NavMeshAgent& a, const LaneTraffic::Body& b) {
    return b.halfLength != std::max(0.3f, a.radius) || b.halfWidth != b.halfLength;
  };
  auto blocked = [&](NavMeshAgent& a, const Vec3& from, const Vec3& to, const Vec3& dir) {
    LaneTraffic::Body now = footprintOf(a);
    if (!solid(a, now)) return false;
    LaneTraffic::Body then = now;
    then.centre = Vec2(from.x, from.z);
    now.centre = Vec2(to.x, to.z);
    if (glm::length(Vec2(dir.x, dir.z)) > 1e-4f) now.forward = glm::normalize(Vec2(dir.x, dir.z));
    auto into = [&](const LaneTraffic::Body& o) {
      const float d = overlapDepth(now, o);
      return d > -0.3f && d > overlapDepth(then, o);
    };
    if (std::any_of(laneCars.begin(), laneCars.end(), into)) return true;
    for (NavMeshAgent* b : m.agents) {
      if (b == &a || m.lanes.drives(*b) || m.routes.count(b) == 0) continue;
      const LaneTraffic::Body o = footprintOf(*b);
      if (solid(*b, o) && into(o)) return true;
    }
    return false;
  };
  for (NavMeshAgent* a : m.agents) {
    Transform& t = a->transform();
    Vec3 at = t.position();
    if (a->moved_ || (a->hasDestination_ && a->requested_ != a->destination_)) {
      if (a->moved_) m.lanes.remove(*a);
      a->moved_ = false;
      if (a->hasDestination_) destinationSet(*a);
    }
    if (m.lanes.drives(*a)) continue;
    auto it = m.routes.find(a);
    if (!a->hasDestination_ || it == m.routes.end()) {
      a->velocity_ = Vec3(0);
      continue;
    }
    Impl::Route& r = it->second;
    while (r.next < r.points.size() && glm::length(Vec2(r.points[r.next].x - at.x, r.points[r.next].z - at.z)) < 0.5f)
      ++r.next;
    a->remaining_ = lengthOf(at, r.points, r.next);
    float want = a->isStopped ? 0 : std::max(0.0f, a->speed);
    if (a->stoppingDistance > 0 && a->remaining_ <= a->stoppingDistance) want = 0;
    if (r.next >= r.points.size()) want = 0;
    const Vec3 aim = r.next < r.points.size() ? r.points[r.next] : at;
    Vec3 dir(aim.x - at.x, 0, aim.z - at.z);
    if (glm::length(dir) > 1e-4f) dir = glm::normalize(dir);
    // Brake for what stands just ahead: the bus (an obstacle) or another agent.
    auto ahead = [&](const Vec3& p, float clear) {
      const Vec3 d(p.x - at.x, 0, p.z - at.z);
      const float along = glm::dot(d, dir);
      return along > 0 && along < clear + a->speed * 0.8f && glm::length(d - dir * along) < clear * 0.6f;
    };
    for (NavMeshObstacle* o : m.obstacles)
      if (want > 0 && ahead(o->transform().position(), a->radius + o->size.z * 0.5f + 2)) want = 0;
    for (NavMeshAgent* b : m.agents)
      if (b != a && want > 0 && ahead(b->transform().position(), a->radius + b->radius + 2)) want = 0;
    if (want > 0) want = std::min(want, std::max(1.0f, std::sqrt(2 * a->acceleration * a->remaining_)));
    r.speed += std::clamp(want - r.speed, -a->acceleration * dt, a->acceleration * dt);
    const float stepLength = std::min(r.speed * dt, glm::length(Vec2(aim.x - at.x, aim.z - at.z)));
    if (stepLength > 0 && blocked(*a, at, at + dir * stepLength, dir)) {
      r.speed = 0;
      a->velocity_ = Vec3(0);
      continue;
    }
    at += dir * stepLength;
    a->velocity_ = dir * r.speed;
    t.setPosition(Vec3(at.x, at.y, at.z));
    if (r.speed > 0.3f) {
      const float current = t.eulerAngles().y;
      const float turned = math::moveTowards(0, math::deltaAngle(current, flatYaw(dir)), a->angularSpeed * dt);
      t.setRotation(math::fromEuler({0, current + turned, 0}));
    }
  }
  m.others.clear();
  for (NavMeshObstacle* o : m.obstacles)
    if (o->isActiveAndEnabled()) m.others.push_back(footprintOf(*o));
  for (NavMeshAgent* a : m.agents)
    if (!m.lanes.drives(*a) && m.routes.count(a) != 0) m.others.push_back(footprintOf(*a));
  m.lanes.step(dt, m.agents, m.others);
  m.writing = false;
}

void NavWorld::activeChanged(SceneObject&, bool) {}

void NavWorld::objectDestroyed(SceneObject& obj) {
  for (auto& c : obj.components()) {
    if (auto* a = dynamic_cast<NavMeshAgent*>(c.get())) agentDisabled(*a);
    if (auto* o = dynamic_cast<NavMeshObstacle*>(c.get())) obstacleDisabled(*o);
  }
}

void NavWorld::moved(SceneObject& obj) {
  // Moves made by step() itself are ignored, or each would cause a new plan on the next step.
  if (impl_->writing || impl_->agents.empty()) return;
  if (auto* a = obj.GetComponent<NavMeshAgent>()) a->moved_ = true;
}

void NavWorld::agentEnabled(NavMeshAgent& a) {
  Impl& m = *impl_;
  a.checkValues();
  if (std::find(m.agents.begin(), m.agents.end(), &a) == m.agents.end()) m.agents.push_back(&a);
}

void NavWorld::agentDisabled(NavMeshAgent& a) {
  Impl& m = *impl_;
  m.agents.erase(std::remove(m.agents.begin(), m.agents.end(), &a), m.agents.end());
  m.routes.erase(&a);
  m.lanes.remove(a);
  a.velocity_ = Vec3(0);
}

bool NavWorld::destinationSet(NavMeshAgent& a) {
  Impl& m = *impl_;
  a.checkValues();
  a.requested_ = a.destination_;
  const Vec3 from = a.transform().position();
  const RoadNetwork* net = roads::find(world_);
  if (!m.lanesTried || net != m.lanesOf) {
    m.lanesTried = true;
    m.lanesOf = net;
    if (net != nullptr)
      m.lanes.build(*net);
    else
      m.lanes.clear();
  }
  if ((m.lanes.drives(a) || m.lanes.accepts(from, a.destination_)) && m.lanes.plan(a)) {
    m.routes.erase(&a);
    return true;
  }
  m.lanes.remove(a);
  std::vector<Vec3> path = findPath(from, a.destination_);
  if (path.empty()) {
    a.remaining_ = kInfinity;
    return false;
  }
  Impl::Route& r = m.routes[&a];
  r.points = std::move(path);
  r.next = 0;
  a.remaining_ = lengthOf(from, r.points, 0);
  return true;
}

void NavWorld::obstacleEnabled(NavMeshObstacle& o) {
  Impl& m = *impl_;
  if (std::find(m.obstacles.begin(), m.obstacles.end(), &o) == m.obstacles.end()) m.obstacles.push_back(&o);
}

void NavWorld::obstacleDisabled(NavMeshObstacle& o) {
  Impl& m = *impl_;
  m.obstacles.erase(std::remove(m.obstacles.begin(), m.obstacles.end(), &o), m.obstacles.end());
}

}  // namespace engine
