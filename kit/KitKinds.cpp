#include "kit/KitKinds.h"

#include "engine/Registry.h"
#include "kit/DemoCar.h"
#include "kit/VehicleController.h"
#include "kit/VehicleViewConfig.h"
#include "kit/VehicleVisuals.h"

namespace kit {

void registerKitKinds() {
  auto& r = engine::Registry::instance();
  r.add<VehicleController>("VehicleController");
  r.add<VehicleViewConfig>("VehicleViewConfig");
  r.add<VehicleVisuals>("VehicleVisuals");
  r.add<DemoCar>("DemoCar");
}

}  // namespace kit
