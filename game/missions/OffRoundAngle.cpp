#include "game/missions/OffRoundAngle.h"

#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "game/Lookup.h"
#include "game/cameras/VehicleCameraController.h"

namespace game {

void OffRoundAngle::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("sitcar")) return;
  withInstance<VehicleCameraController>("VehicleCameraController", "the lower follow height",
                                        [](VehicleCameraController& cam) { cam.smoothFollowSettings.height = 2.81f; });
}

void OffRoundAngle::describe(engine::Kind<OffRoundAngle>&) {}

}  // namespace game
