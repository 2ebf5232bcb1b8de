#include "game/GameKinds.h"

#include "engine/EngineKinds.h"
#include "engine/LookKinds.h"
#include "engine/Registry.h"
#include "engine/nav/NavKinds.h"
#include "engine/physics/PhysicsKinds.h"
#include "game/ads/AdKinds.h"
#include "game/cameras/CameraKinds.h"
#include "game/menus/MenuKinds.h"
#include "game/missions/MissionKinds.h"
#include "game/progress/GameConstant.h"
#include "game/progress/ProgressKinds.h"
#include "game/scenery/SceneryKinds.h"
#include "game/vehicle/VehicleKinds.h"
#include "kit/KitKinds.h"
#include "sdk/SdkKinds.h"

namespace game {

void registerAllKinds() {
  static bool done = false;
  if (done) return;
  // Set before the work begins, so a nested call returns instead of registering twice. The flag
  // has no lock, so the first call must not overlap another.
  done = true;
  engine::Registry& r = engine::Registry::instance();
  engine::registerEngineKinds();
  engine::registerRenderKinds();
  engine::registerPhysicsKinds();
  engine::registerNavKinds();
  kit::registerKitKinds();
  sdk::registerSdkKinds();
  registerProgressKinds(r);
  registerMenuKinds(r);
  registerMissionKinds(r);
  registerVehicleKinds(r);
  registerCameraKinds(r);
  registerSceneryKinds(r);
  registerAdKinds(r);
  GameConstant::init();
}

}  // namespace game
