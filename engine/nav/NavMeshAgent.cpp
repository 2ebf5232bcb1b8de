#include "engine/nav/NavMeshAgent.h"

#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/nav/NavWorld.h"

namespace engine {

// Shared by both navigation backends (the Detour mesh and the road plan).
std::unique_ptr<NavWorld> NavWorld::attach(World& world) {
  std::unique_ptr<NavWorld> n(new NavWorld(world));
  // The world stores a bare pointer here; ownership goes to the caller with the returned
  // unique_ptr.
  world.addSubsystem(n.get());
  return n;
}

NavWorld* NavWorld::of(const World& world) {
  for (Subsystem* s : world.subsystems())
    if (auto* n = dynamic_cast<NavWorld*>(s)) return n;
  return nullptr;
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
  destination_ = target;
  hasDestination_ = true;
  NavWorld* nav = NavWorld::of(world());
  if (nav == nullptr || !isActiveAndEnabled()) {
    // The goal is kept, but the distance reads as huge, so a caller waiting for arrival can't
    // mistake the old path's remainder for the new one.
    remaining_ = 1e30f;
    return false;
  }
  return nav->destinationSet(*this);
}

void NavMeshAgent::Warp(const Vec3& position) {
  // The given point is on the ground: with baseOffset 0.5, a target at height 2 puts the origin at
  // 2.5.
  transform().setPosition(position + Vec3(0, baseOffset, 0));
  moved_ = true;
}

void NavMeshAgent::checkValues() {
  struct Rule {
    const char* field;
    float* value;
    float lo, hi, fallback;  // lo exclusive unless zero is allowed
    bool zeroOk;
  };
  // A car or a cart: no faster than 100 m/s, no wider than 20 m.
  const Rule rules[] = {
      {"speed", &speed, 0, 100, speed > 100 ? 100.0f : 0.0f, true},
      {"acceleration", &acceleration, 0, 100, 8, false},
      {"angularSpeed", &angularSpeed, 0, 100000, 240, true},
      {"radius", &radius, 0, 20, 1, false},
      {"height", &height, 0, 50, 1.6f, false},
      {"stoppingDistance", &stoppingDistance, 0, 1000, 0, true},
      {"baseOffset", &baseOffset, -100, 100, 0, true},
  };
  for (unsigned i = 0; i < sizeof(rules) / sizeof(rules[0]); ++i) {
    const Rule& r = rules[i];
    const float v = *r.value;
    const bool ok = std::isfinite(v) && v <= r.hi && (v > r.lo || (r.zeroOk && v == r.lo) || (r.lo < 0 && v >= r.lo));
    if (ok) continue;
    if ((warnedFields_ & (1u << i)) == 0)
      Log::Warning(gameObject().path() + ": NavMeshAgent." + r.field + " = " + std::to_string(v) +
                   " cannot be driven with; it is " + std::to_string(r.fallback) + " instead");
    warnedFields_ |= 1u << i;
    *r.value = r.fallback;
  }
}

void NavMeshAgent::OnEnable() {
  if (NavWorld* nav = NavWorld::of(world())) nav->agentEnabled(*this);
}

void NavMeshAgent::OnDisable() {
  if (NavWorld* nav = NavWorld::of(world())) nav->agentDisabled(*this);
}

void NavMeshAgent::describe(Kind<NavMeshAgent>& k) {
  using A = NavMeshAgent;
  k.field("speed", &A::speed)
      .field("acceleration", &A::acceleration)
      .field("angularSpeed", &A::angularSpeed)
      .field("radius", &A::radius)
      .field("height", &A::height)
      .field("stoppingDistance", &A::stoppingDistance)
      .field("baseOffset", &A::baseOffset)
      .field("isStopped", &A::isStopped)
      .state("destination", &A::destination_)
      .state("hasPath", &A::hasDestination_)
      .state("remainingDistance", &A::remaining_)
      .state("velocity", &A::velocity_);
}

void NavMeshObstacle::OnEnable() {
  if (NavWorld* nav = NavWorld::of(world())) nav->obstacleEnabled(*this);
}

void NavMeshObstacle::OnDisable() {
  if (NavWorld* nav = NavWorld::of(world())) nav->obstacleDisabled(*this);
}

void NavMeshObstacle::describe(Kind<NavMeshObstacle>& k) {
  k.field("center", &NavMeshObstacle::center).field("size", &NavMeshObstacle::size);
}

void NavWalkable::describe(Kind<NavWalkable>& k) {
  k.field("center", &NavWalkable::center).field("size", &NavWalkable::size);
}

}  // namespace engine
