/*
 * Registers the camera components under the names by which the registry knows them.
 */
#include "game/cameras/CameraKinds.h"

#include "engine/Registry.h"
#include "game/cameras/CameraAngleScript.h"
#include "game/cameras/CameraShake.h"
#include "game/cameras/OrbitZoom.h"
#include "game/cameras/RealCamera.h"
#include "game/cameras/SmoothFollowOriginal.h"
#include "game/cameras/TransparentScript.h"
#include "game/cameras/VehicleCameraController.h"

namespace game {

void registerCameraKinds(engine::Registry& r) {
  r.add<VehicleCameraController>("VehicleCameraController");
  r.add<RealCamera>("RealCamera");
  r.add<SmoothFollowOriginal>("SmoothFollowOriginal");
  r.add<CameraAngleScript>("CameraAngleScript");
  r.add<CameraShake>("CameraShake");
  r.add<TransparentScript>("TransparentScript");
  r.add<OrbitZoom>("OrbitZoom");
  // righLong is one value shared by the whole RealCamera class, so it is registered here under a
  // qualified name and not among the per-instance members in RealCamera::describe.
  r.addStatic("RealCamera.righLong", &RealCamera::righLong);
}

}  // namespace game
