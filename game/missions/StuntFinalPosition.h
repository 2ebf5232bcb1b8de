#pragma once
// The final platform of a stunt track: the player's vehicle arriving on it wins the level,
// unless a fail or the clock decided the level first.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace engine {
class Collider;
}

namespace game {

// Whether a collider is part of the player's vehicle: it sits on an object tagged "Player"
// or belongs to the rigid body of one (the bus's body box is on a child of its own).
bool isPlayerVehicle(const engine::Collider& c);

class StuntFinalPosition : public engine::Component {
 public:
  static bool isOver;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  // Reached by a delayed call by this name.
  void GameComplete();
  static void describe(engine::Kind<StuntFinalPosition>& k);
};

}  // namespace game
