#include "kit/VehicleViewConfig.h"

#include "engine/Registry.h"

namespace kit {

void VehicleViewConfig::describe(engine::Kind<VehicleViewConfig>& k) {
  k.field("lookAtPoint", &VehicleViewConfig::lookAtPoint)
      .field("viewDistance", &VehicleViewConfig::viewDistance)
      .field("viewHeight", &VehicleViewConfig::viewHeight)
      .field("viewDamping", &VehicleViewConfig::viewDamping)
      .field("viewMinDistance", &VehicleViewConfig::viewMinDistance)
      .field("viewMinHeight", &VehicleViewConfig::viewMinHeight);
}

}  // namespace kit
