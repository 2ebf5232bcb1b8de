#pragma once
// Effects that wait or slow down: a clip that starts `animtimestart` seconds into the level
// (`StopAnimation`) and an animator that plays at 0.15 of its speed (`testanimator`).
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class StopAnimation : public engine::Component {
 public:
  float animtimestart = 0;

  void Start() override;
  // Reached by a delayed call by this name.
  void StartAnimation();
  static void describe(engine::Kind<StopAnimation>& k);
};

class testanimator : public engine::Component {
 public:
  void Start() override;
  static void describe(engine::Kind<testanimator>& k);
};

}  // namespace game
