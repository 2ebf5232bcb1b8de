#include "game/vehicle/VehicleStandardInput.h"

namespace game {

bool VehicleStandardInput::istilt = false;

void VehicleStandardInput::Start() { istilt = false; }

void VehicleStandardInput::SetTilt() { istilt = true; }

void VehicleStandardInput::SetSteerInput(float steer) {
  istilt = false;
  steer_ = steer;
}

void VehicleStandardInput::describe(engine::Kind<VehicleStandardInput>& k) {
  k.state("steer", &VehicleStandardInput::steer_)
      .op("SetTilt", &VehicleStandardInput::SetTilt)
      .op("SetSteerInput", &VehicleStandardInput::SetSteerInput);
}

}  // namespace game
