#include "game/cameras/CameraAngleScript.h"

#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "game/cameras/VehicleCameraController.h"

namespace game {

void CameraAngleScript::OnTriggerEnter(engine::Collider& other) { entered(other.gameObject()); }

void CameraAngleScript::entered(const engine::SceneObject& other) {
  if (!other.CompareTag("sitcar")) return;
  // Nothing puts the height back: the volume is placed where the low view should last.
  engine::need(FindObjectOfType<VehicleCameraController>(), "the vehicle camera").smoothFollowSettings.height = -5;
}

}  // namespace game
