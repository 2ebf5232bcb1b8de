#pragma once
// The checkpoint route, on the player's bus: gates in order, fail zones, the final position.
#include <string>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace game {

class CheckPointScript : public engine::Component {
 public:
  static bool isOver;
  int checkpointcount = 0;
  // Unset: the route of the level being played, the active object tagged "CheckpointRoute".
  engine::ObjectRef checkpointParent;
  engine::Ref<engine::Image> healthBar;

  void Start() override;
  // The reaction to the bus touching `other`'s trigger volume.
  void OnTriggerEnter(engine::Collider& other) override;
  void touched(engine::SceneObject& other);
  void enableNextCheckPoint();
  void GameComplete();
  void Gameovershow();
  static void describe(engine::Kind<CheckPointScript>& k);

 private:
  void checkStatusOfFillbar();
  void freezeBus();
  engine::ObjectRef splashParticles;
};

// Keeps the pointer marker over the selected bus.
class CarPointerScript : public engine::Component {
 public:
  engine::ObjectRef CarsParent;
  engine::ObjectRef SelectedCar;
  void Start() override;
  void Update() override;
  static void describe(engine::Kind<CarPointerScript>& k);
};

}  // namespace game
