#pragma once
// On the walker's reach trigger: offers the enter-car button at the bus and switches back
// from walking to driving.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class PlayerSitInCar : public engine::Component {
 public:
  engine::ObjectRef carCom1, carCom2, carCom3, carCom4;
  engine::ObjectRef player;
  engine::ObjectRef enterCarButton;
  engine::ObjectRef joystick;
  engine::ObjectRef exitButton;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void Update() override;
  void EnterButtonClicked();
  static void describe(engine::Kind<PlayerSitInCar>& k);

 private:
  // The walker stands at the driven bus's door, and nothing (a dialog, the level's end)
  // holds them: only then is getting in offered.
  bool canEnter() const;
  void offer(bool on);
};

}  // namespace game
