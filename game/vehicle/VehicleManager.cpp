#include "game/vehicle/VehicleManager.h"

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "game/progress/StoredChoices.h"
#include "game/vehicle/VehicleStandardInput.h"
#include "kit/VehicleViewConfig.h"

namespace game {

using engine::at;
using engine::need;

void VehicleManager::Start() {
  engine::SceneObject& cars = need(FindWithTag("Cars"), "the object tagged \"Cars\"");
  const auto& kids = cars.transform().children();
  // The list only grows, so extra entries set beforehand stay.
  if (vehicles.size() < kids.size()) vehicles.resize(kids.size());
  // Slots follow child order; a child without a controller leaves an empty slot, which keeps the
  // indices aligned.
  for (std::size_t i = 0; i < kids.size(); ++i)
    vehicles[i] = kids[i]->gameObject().GetComponent<kit::VehicleController>();

  // The stored choice counts from 1, so 3 selects index 2.
  const int selected = stored::bus(store()) - 1;
  for (auto& v : vehicles)
    if (v) DisableVehicle(*v);
  at(vehicles, selected, "vehicles")->gameObject().SetActive(true);
  SelectVehicle(selected);
}

// With the override set, the input component on the manager's own object is switched, otherwise
// the vehicle's own.
void VehicleManager::DisableVehicle(kit::VehicleController& v) {
  v.processInput = false;
  if (overrideVehicleComponents) {
    if (auto* shared = gameObject().GetComponent<VehicleStandardInput>()) shared->setEnabled(false);
  } else if (auto* own = v.gameObject().GetComponent<VehicleStandardInput>()) {
    own->setEnabled(false);
  }
}

void VehicleManager::EnableVehicle(kit::VehicleController& v) {
  v.processInput = true;
  if (overrideVehicleComponents) {
    if (auto* shared = gameObject().GetComponent<VehicleStandardInput>()) shared->setEnabled(true);
  } else if (auto* own = v.gameObject().GetComponent<VehicleStandardInput>()) {
    own->setEnabled(true);
  }
}

void VehicleManager::SelectVehicle(int index) {
  // The old vehicle must be disabled first: with a shared input component, the opposite order
  // would leave it off for the new one.
  if (currentVehicle >= 0 && currentVehicle < static_cast<int>(vehicles.size()) && vehicles[currentVehicle])
    DisableVehicle(*vehicles[currentVehicle]);
  kit::VehicleController& bus = *at(vehicles, index, "vehicles");
  EnableVehicle(bus);
  currentVehicle = index;
  if (!cameraController) return;
  VehicleCameraController& cam = *cameraController;
  if (auto* view = bus.gameObject().GetComponent<kit::VehicleViewConfig>()) {
    // Without a look-at point the camera follows the vehicle's root.
    cam.target = view->lookAtPoint ? view->lookAtPoint.get() : &bus.transform();
    cam.smoothFollowSettings.distance = view->viewDistance;
    cam.smoothFollowSettings.height = view->viewHeight;
    cam.smoothFollowSettings.rotationDamping = view->viewDamping;
    cam.orbitSettings.distance = view->viewDistance;
    cam.orbitSettings.minDistance = view->viewMinDistance;
    cam.orbitSettings.minVerticalAngle = view->viewMinHeight;
  } else {
    // Only the target changes here, so distances and angles stay as they were.
    cam.target = &bus.transform();
  }
  // Reset comes after the target and settings are written.
  cam.ResetCamera();
}

void VehicleManager::describe(engine::Kind<VehicleManager>& k) {
  k.field("vehicles", &VehicleManager::vehicles)
      .field("cameraController", &VehicleManager::cameraController)
      .field("overrideVehicleComponents", &VehicleManager::overrideVehicleComponents)
      .state("currentVehicle", &VehicleManager::currentVehicle);
}

}  // namespace game
