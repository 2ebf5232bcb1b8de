#include "kit/VehicleController.h"

#include <glm/glm.hpp>

#include "engine/SettingsStore.h"
#include "engine/World.h"

namespace kit {

void VehicleController::FixedUpdate() {
  speed_ = glm::dot(velocity_, transform().forward());
  if (processInput) store().SetFloat("BusSpeed", speed_);
}

void VehicleController::ResetVehicle() {
  // Upright where it stands, heading kept, lifted clear of whatever it lies on.
  const engine::Vec3 e = transform().eulerAngles();
  transform().setEulerAngles({0, e.y, 0});
  transform().setPosition(transform().position() + engine::Vec3(0, 1.6f, 0));
  velocity_ = {0, 0, 0};
  speed_ = 0;
}

void VehicleController::describe(engine::Kind<VehicleController>& k) {
  k.field("maxSpeedForward", &VehicleController::maxSpeedForward)
      .field("maxDriveForce", &VehicleController::maxDriveForce)
      .field("maxBrakeForce", &VehicleController::maxBrakeForce)
      .field("angularDrag", &VehicleController::angularDrag)
      .field("mass", &VehicleController::mass)
      .field("processInput", &VehicleController::processInput)
      .state("steerInput", &VehicleController::steerInput)
      .state("throttleInput", &VehicleController::throttleInput)
      .state("brakeInput", &VehicleController::brakeInput)
      .state("handbrakeInput", &VehicleController::handbrakeInput)
      .state("speed", &VehicleController::speed_)
      .op("ResetVehicle", &VehicleController::ResetVehicle);
}

}  // namespace kit
