#include "game/cameras/CameraKinds.h"

#include "engine/Registry.h"
#include "game/cameras/RealCamera.h"
#include "game/cameras/VehicleCameraController.h"

namespace game {

void registerCameraKinds(engine::Registry& r) {
  r.add<VehicleCameraController>("VehicleCameraController");
  r.add<RealCamera>("RealCamera");
  r.addStatic("RealCamera.righLong", &RealCamera::righLong);
}

}  // namespace game
