#include "game/missions/HurdleDetectionEnemies.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/missions/ExitCarScript.h"
#include "game/missions/TrafficRandom.h"
#include "game/progress/GameplayScript.h"

namespace game {

using engine::Log;

namespace {
engine::SceneObject& rootOf(engine::SceneObject& o) {
  engine::Transform* t = &o.transform();
  while (t->parent() != nullptr) t = t->parent();
  return t->gameObject();
}
// Searches upward from the object itself, so a component on the object wins over one on a parent.
// The result is null when the whole chain has none.
template <class T>
T* onSelfOrParents(engine::SceneObject& o) {
  for (engine::Transform* t = &o.transform(); t != nullptr; t = t->parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}
}  // namespace

void HurdleDetectionEnemies::Start() {
  agent = onSelfOrParents<engine::NavMeshAgent>(gameObject());
  if (!agent) Log::Warning(gameObject().path() + ": HurdleDetectionEnemies finds no NavMeshAgent on its car");
}

void HurdleDetectionEnemies::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Hurdle")) return;
  Log::Info("Triggereing With Hurlde " + other.gameObject().tag + "  Transform Name " + rootOf(gameObject()).name);
  if (!agent) return;
  agent->isStopped = true;
  agent->speed = 0;
  // Stopping the agent does not take speed from a rigid body, so heavy drag brakes the body as
  // well; OnTriggerExit sets it back to 0.
  setDrag(100);
}

void HurdleDetectionEnemies::OnTriggerExit(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Hurdle")) return;
  Log::Info("Triggereing exit  With Hurlde " + other.gameObject().tag + "  Transform Name " +
            rootOf(gameObject()).name);
  if (!agent) return;
  agent->isStopped = false;
  // The speed was zeroed on entry, so clearing isStopped alone would leave the car standing.
  agent->speed = static_cast<float>(randomRange(25, 30));
  setDrag(0);
}

void HurdleDetectionEnemies::setDrag(float drag) {
  if (auto* body = onSelfOrParents<engine::Rigidbody>(gameObject())) body->drag = drag;
}

void HurdleDetectionEnemies::describe(engine::Kind<HurdleDetectionEnemies>& k) {
  k.state("agent", &HurdleDetectionEnemies::agent);
}

// gms may stay null when the level has no GameplayScript; arrivals are then ignored.
void CheckCarFinalDestination::Start() { gms = FindObjectOfType<GameplayScript>(); }

void CheckCarFinalDestination::OnTriggerEnter(engine::Collider& other) {
  Log::Info("Destination Trigger with " + other.gameObject().name);
  // An opponent is a child of "Opponent"; its body and its hurdle feeler both touch the
  // finish, but the car arrives once.
  engine::Transform* car = &other.transform();
  while (car->parent() != nullptr && car->parent()->gameObject().name != "Opponent") car = car->parent();
  if (car->parent() == nullptr || !gms || GameplayScript::isGameComplete) return;
  const std::uint64_t id = car->gameObject().id();
  if (std::find(arrived_.begin(), arrived_.end(), id) != arrived_.end()) return;
  arrived_.push_back(id);
  ++gms->carsReachedFinal;
  // A race is won in first place only: the first opponent home loses it for the bus, and
  // the level ends here, once.
  Log::Info("an opponent is home first: the race is lost");
  GameplayScript::isGameComplete = true;
  stopLevelClocks();
  gms->FailBecause(fail::kBeaten);
  gms->ShowGameOver();
}

void CheckCarFinalDestination::describe(engine::Kind<CheckCarFinalDestination>& k) {
  k.state("gms", &CheckCarFinalDestination::gms);
}

}  // namespace game
