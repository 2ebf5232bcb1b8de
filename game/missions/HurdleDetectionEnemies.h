#pragma once
// Race opponents and the finish: an opponent halts at a hurdle until the hurdle has gone,
// then races on at a fresh speed; the finish counts who got there.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/nav/NavMeshAgent.h"

namespace game {

class GameplayScript;

class HurdleDetectionEnemies : public engine::Component {
 public:
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  static void describe(engine::Kind<HurdleDetectionEnemies>& k);

 private:
  void setDrag(float drag);
  engine::Ref<engine::NavMeshAgent> agent;
};

class CheckCarFinalDestination : public engine::Component {
 public:
  engine::Ref<GameplayScript> gms;
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  static void describe(engine::Kind<CheckCarFinalDestination>& k);

 private:
  std::vector<std::uint64_t> arrived_;  // opponents already counted, by object id
};

}  // namespace game
