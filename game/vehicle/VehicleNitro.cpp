#include "game/vehicle/VehicleNitro.h"

#include "engine/Log.h"

namespace game {

void VehicleNitro::ReviveFromLastCheckPointSmash() { engine::Log::Info("revive from the last checkpoint"); }

void VehicleNitro::describe(engine::Kind<VehicleNitro>& k) {
  k.op("ReviveFromLastCheckPointSmash", &VehicleNitro::ReviveFromLastCheckPointSmash);
}

}  // namespace game
