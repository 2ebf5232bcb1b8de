#include "game/scenery/PlanUpdownRightLeft.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/World.h"

namespace game {

void PlanUpdownRightLeft::Update() {
  engine::Transform& tr = transform();
  engine::Vec3 p = tr.localPosition;
  float step = 10;
  // The flag keeps the descent going once y is back under yPosUP.
  if (p.y > yPosUP || downward) {
    if (!downward) engine::Log::Info("lift " + gameObject().name + " going down");
    downward = true;
    if (p.y >= yPosDown) {
      step = -10;
    } else {
      downward = false;
      return;
    }
  }
  // The clamp limits a long frame to 10 units; smooth 1 and 0.02 seconds give 0.2.
  p.y += step * std::clamp(time().deltaTime * static_cast<float>(smooth), 0.0f, 1.0f);
  tr.localPosition = p;
}

void PlanUpdownRightLeft::describe(engine::Kind<PlanUpdownRightLeft>& k) {
  using P = PlanUpdownRightLeft;
  k.field("smooth", &P::smooth)
      .field("yPosUP", &P::yPosUP)
      .field("yPosDown", &P::yPosDown)
      .field("downward", &P::downward);
}

}  // namespace game
