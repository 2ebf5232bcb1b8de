#include "game/menus/MenuKinds.h"

#include "engine/Registry.h"
#include "game/menus/BackKey.h"
#include "game/menus/BusSelectionScriptNew.h"
#include "game/menus/EnvironmentHandler.h"
#include "game/menus/GameConstants.h"
#include "game/menus/LevelSelectionScript.h"
#include "game/menus/LevelSelectionScriptScroll.h"
#include "game/menus/MainMenuAnimationScript.h"
#include "game/menus/MainMenuScriptNew.h"
#include "game/menus/ModeSelectionScript.h"
#include "game/menus/SplashLoading.h"

namespace game {

void registerMenuKinds(engine::Registry& r) {
  // The garage shows its buses in 3D: its scene needs the camera, mesh and light kinds even
  // where no front end registered them. Registering twice is a no-op.
  r.add<GameConstants>("GameConstants");
  r.add<SplashLoading>("SplashLoading");
  r.add<FadeInOut>("FadeInOut");
  r.add<ReviveLoading>("ReviveLoading");
  r.add<MainMenuScriptNew>("MainMenuScriptNew");
  r.add<MainMenuAnimationScript>("MainMenuAnimationScript");
  r.add<ModeSelectionScript>("ModeSelectionScript");
  r.add<EnvironmentHandler>("EnvironmentHandler");
  r.add<LevelSelectionScript>("LevelSelectionScript");
  r.add<LevelSelectionScriptScroll>("LevelSelectionScriptScroll");
  r.add<BusSelectionScriptNew>("BusSelectionScriptNew");
  r.add<BusRotation>("BusRotation");
  r.add<BackKey>("BackKey");
  r.addStatic("GameConstants.enviormentNo", &GameConstants::enviormentNo);
}

}  // namespace game
