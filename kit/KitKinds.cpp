/*
 * Registers the kit's component types by name in the shared registry.
 */
#include "kit/KitKinds.h"

#include "engine/Registry.h"
#include "kit/DemoCar.h"
#include "kit/Joystick.h"
#include "kit/VehicleController.h"
#include "kit/VehicleViewConfig.h"
#include "kit/VehicleVisuals.h"
#include "kit/Walker.h"

namespace kit {

void registerKitKinds() {
  auto& r = engine::Registry::instance();
  r.add<VehicleController>("VehicleController");
  r.add<VehicleViewConfig>("VehicleViewConfig");
  r.add<VehicleVisuals>("VehicleVisuals");
  r.add<DemoCar>("DemoCar");
  // This name must equal the kind string that Joystick::Start writes into its pointer bindings.
  r.add<Joystick>("Joystick");
  r.add<ButtonKey>("ButtonKey");
  r.add<Walker>("Walker");
  r.add<VehiclePivot>("VehiclePivot");
}

}  // namespace kit
