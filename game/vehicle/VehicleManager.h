#pragma once
// The vehicle roster: takes the buses from the object tagged "Cars" and switches the
// driving components on for the selected bus only.
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "game/cameras/VehicleCameraController.h"
#include "kit/VehicleController.h"

namespace game {

class VehicleManager : public engine::Component {
 public:
  std::vector<engine::Ref<kit::VehicleController>> vehicles;
  engine::Ref<VehicleCameraController> cameraController;
  bool overrideVehicleComponents = false;

  void Start() override;
  static void describe(engine::Kind<VehicleManager>& k);

 private:
  void DisableVehicle(kit::VehicleController& v);
  void EnableVehicle(kit::VehicleController& v);
  void SelectVehicle(int index);
  int currentVehicle = -1;
};

}  // namespace game
