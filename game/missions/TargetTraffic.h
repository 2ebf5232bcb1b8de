#pragma once
// Traffic that wanders: from one destination of its list to another, picked at random,
// for as long as the level runs. An opponent is a car with one destination: the finish.
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"

namespace game {

class TargetTraffic : public engine::Component {
 public:
  std::vector<engine::TransformRef> targetPathArrayDestintations;
  engine::TransformRef currentlyTargeted;
  engine::Ref<engine::NavMeshAgent> Navagent;

  void Start() override;
  void Update() override;
  static void describe(engine::Kind<TargetTraffic>& k);

 private:
  void pickDestination();
  bool warned_ = false;
};

// Switches the traffic cars' box colliders on a second into the level, once the bus stands
// on its start and the cars on the road.
class EnableTrafficColliders : public engine::Component {
 public:
  std::vector<engine::Ref<engine::BoxCollider>> trafficCars;
  void Start() override;
  void EnableBoxCollidersOfTrafficCars();
  static void describe(engine::Kind<EnableTrafficColliders>& k);
};

}  // namespace game
