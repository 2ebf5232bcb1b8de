#pragma once
// The demonstration car of the impact-deformation pack: it only keeps the control vector
// it is given; nothing in the bus game drives with it.
#include "engine/Component.h"
#include "engine/Registry.h"

namespace kit {

class DemoCar : public engine::Component {
 public:
  // Stored as (turn, acceleration), the pack's own order.
  engine::Vec2 control{0, 0};
  void CarControl(float acceleration, float turn) { control = {turn, acceleration}; }
  static void describe(engine::Kind<DemoCar>& k) { k.state("control", &DemoCar::control); }
};

}  // namespace kit
