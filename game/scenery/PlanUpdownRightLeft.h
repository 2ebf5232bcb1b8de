#pragma once
// A lift that shuttles between two heights: it climbs until it passes `yPosUP`, descends
// until it drops below `yPosDown`, rests for one frame and climbs again.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class PlanUpdownRightLeft : public engine::Component {
 public:
  int smooth = 1;  // approach factor: the lift moves 10 * smooth units a second
  float yPosUP = 0;
  float yPosDown = 0;
  bool downward = false;

  void Update() override;
  static void describe(engine::Kind<PlanUpdownRightLeft>& k);
};

}  // namespace game
