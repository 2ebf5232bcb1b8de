#include "game/vehicle/VehicleKinds.h"

#include "engine/Registry.h"
#include "game/vehicle/EngineSound.h"
#include "game/vehicle/PlayerControl.h"
#include "game/vehicle/SpeedMeter.h"
#include "game/vehicle/TimeLord.h"
#include "game/vehicle/VehicleManager.h"
#include "game/vehicle/VehicleNitro.h"
#include "game/vehicle/VehicleStandardInput.h"

namespace game {

void registerVehicleKinds(engine::Registry& r) {
  r.add<VehicleStandardInput>("VehicleStandardInput");
  r.add<SteeringWheel>("SteeringWheel");
  r.add<TimeLord>("TimeLord");
  r.add<PlayerControl>("PlayerControl");
  r.add<SpeedMeter>("SpeedMeter");
  r.add<wheelrotation>("wheelrotation");
  r.add<buttonRotate>("buttonRotate");
  r.add<VehicleNitro>("VehicleNitro");
  r.add<VehicleManager>("VehicleManager");
  r.add<EngineSound>("EngineSound");
  // istilt is shared by all VehicleStandardInput objects, so it is registered once by its address,
  // under a name qualified with the class.
  r.addStatic("VehicleStandardInput.istilt", &VehicleStandardInput::istilt);
}

}  // namespace game
