#pragma once
// A flame drawn as four UI frames and a hidden beat: five steps of `time` seconds a cycle.
#include <string>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/Routine.h"
#include "engine/UI.h"

namespace game {

class FlameAnimation : public engine::Component {
 public:
  std::string flame1, flame2, flame3, flame4;  // sprites, in playing order
  engine::Ref<engine::Image> Flame;
  float time = 0.03f;  // one frame; set at start-up whatever the scene says

  void Start() override;
  static void describe(engine::Kind<FlameAnimation>& k);

 private:
  engine::Routine Flaming();
};

}  // namespace game
