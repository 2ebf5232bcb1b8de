#include "game/missions/TargetTraffic.h"

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "game/missions/TrafficRandom.h"

namespace game {

using engine::Log;

void TargetTraffic::Start() {
  Navagent = gameObject().GetComponent<engine::NavMeshAgent>();
  pickDestination();
}

void TargetTraffic::Update() {
  // The draw may repeat the current destination; a later update then draws again.
  if (Navagent && Navagent->remainingDistance() < 1) pickDestination();
}

void TargetTraffic::pickDestination() {
  if (targetPathArrayDestintations.empty()) {
    // Nothing to wander to: the car stands where it was placed.
    if (!warned_) Log::Warning(gameObject().path() + ": TargetTraffic has no destinations; the car stands");
    // Update() can come back here frame after frame, so the flag keeps it to one warning per car.
    warned_ = true;
    return;
  }
  // randomRange() leaves out its upper bound: n = 3 gives index 0, 1 or 2.
  const int n = static_cast<int>(targetPathArrayDestintations.size());
  currentlyTargeted = engine::at(targetPathArrayDestintations, randomRange(0, n), "targetPathArrayDestintations");
  Navagent->SetDestination(currentlyTargeted->position());
}

void TargetTraffic::describe(engine::Kind<TargetTraffic>& k) {
  using T = TargetTraffic;
  k.field("targetPathArrayDestintations", &T::targetPathArrayDestintations)
      .state("currentlyTargeted", &T::currentlyTargeted)
      .state("Navagent", &T::Navagent);
}

void EnableTrafficColliders::Start() { Invoke("EnableBoxCollidersOfTrafficCars", 1); }

void EnableTrafficColliders::EnableBoxCollidersOfTrafficCars() {
  // A car that has gone since the level was authored has no collider to switch on.
  for (const auto& c : trafficCars)
    if (c) c->setEnabled(true);
}

void EnableTrafficColliders::describe(engine::Kind<EnableTrafficColliders>& k) {
  k.field("trafficCars", &EnableTrafficColliders::trafficCars)
      .op("EnableBoxCollidersOfTrafficCars", &EnableTrafficColliders::EnableBoxCollidersOfTrafficCars);
}

}  // namespace game
