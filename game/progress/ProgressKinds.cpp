#include "game/progress/ProgressKinds.h"

#include "engine/Registry.h"
#include "game/progress/GameCompleteScript.h"
#include "game/progress/GameConstant.h"
#include "game/progress/GameplayScript.h"
#include "game/progress/GraphicsOption.h"
#include "game/progress/LevelBriefing.h"
#include "game/progress/LevelManagerScript.h"
#include "game/progress/PauseMenuScript.h"
#include "game/progress/ScreenShotScript.h"
#include "game/progress/SoundManager.h"
#include "game/progress/TimeTrialScript.h"

namespace game {

void registerProgressKinds(engine::Registry& r) {
  r.add<GameplayScript>("GameplayScript");
  r.add<LevelManagerScript>("LevelManagerScript");
  r.add<LevelBriefing>("LevelBriefing");
  r.add<ScreenShotScript>("ScreenShotScript");
  r.add<PauseMenuScript>("PauseMenuScript");
  r.add<PauseMenuScriptAnimations>("PauseMenuScriptAnimations");
  r.add<GraphicsOption>("GraphicsOption");
  r.add<ObjectiveDialogScript>("ObjectiveDialogScript");
  r.add<GameCompleteScript>("GameCompleteScript");
  r.add<GameFailScript>("GameFailScript");
  r.add<TimeTrialScript>("TimeTrialScript");
  r.add<SoundManager>("SoundManager");
  r.add<MenuMusicKeeper>("MenuMusicKeeper");
  r.addStatic("GameplayScript.isGameStarted", &GameplayScript::isGameStarted);
  r.addStatic("GameplayScript.isGameComplete", &GameplayScript::isGameComplete);
  r.addStaticObject("GameplayScript.SelectedVehicleCar", [] { return GameplayScript::SelectedVehicleCar.get(); });
  r.addStatic("PauseMenuScript.isGamePaused", &PauseMenuScript::isGamePaused);
  r.addStatic("TimeTrialScript.currenttime", &TimeTrialScript::currenttime);
  r.addStatic("GameConstant.rateUsLink", &GameConstant::rateUsLink);
  r.addStaticObject("SoundManager._instance", [] { return SoundManager::_instance.object(); });
  r.addStaticObject("MenuMusicKeeper.instance", [] { return MenuMusicKeeper::instance.object(); });
}

}  // namespace game
