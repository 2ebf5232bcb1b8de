#pragma once
// How the chase and orbit cameras frame one bus.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace kit {

class VehicleViewConfig : public engine::Component {
 public:
  engine::TransformRef lookAtPoint;  // none: the bus itself
  float viewDistance = 10;
  float viewHeight = 3.5f;
  float viewDamping = 3;
  float viewMinDistance = 4;
  float viewMinHeight = 0;
  static void describe(engine::Kind<VehicleViewConfig>& k);
};

}  // namespace kit
