#include "game/cameras/OrbitZoom.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Registry.h"
#include "game/cameras/VehicleCameraController.h"

namespace game {

void OrbitZoom::Update() {
  auto* cam = gameObject().GetComponent<VehicleCameraController>();
  if (cam == nullptr || !cam->enabled() || cam->mode != VehicleCameraController::Mode::MouseOrbit) return;
  if (cam->dragging()) return;  // the controller reads the wheel itself then
  CameraOrbitSettings& o = cam->orbitSettings;
  const float scroll = input().GetAxis("Mouse ScrollWheel");
  if (scroll == 0) return;
  // Only the wanted distance changes; the controller eases toward it. With distance 10 and
  // distanceSpeed 10, a scroll of 0.1 gives 9.
  o.distance = std::clamp(o.distance - scroll * o.distanceSpeed, o.minDistance, o.maxDistance);
}

void OrbitZoom::describe(engine::Kind<OrbitZoom>&) {}

}  // namespace game
