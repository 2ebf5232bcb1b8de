#include "engine/nav/NavMeshAgent.h"

#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/nav/NavWorld.h"

namespace engine {

// Shared by both navigation backends (the Detour mesh and the road plan).
std::unique_ptr<NavWorld> NavWorld::attach(World& world) {
  std::unique_ptr<NavWorld> n(new NavWorld(world));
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
    remaining_ = 1e30f;
    return false;
  }
  return nav->destinationSet(*this);
}

void NavMeshAgent::Warp(const Vec3& position) {
  transform().setPosition(position + Vec3(0, baseOffset, 0));
  moved_ = true;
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
