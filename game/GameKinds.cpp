#include "game/GameKinds.h"

#include "engine/EngineKinds.h"
#include "engine/Registry.h"
#include "game/ads/AdMediationManager.h"
#include "game/ads/NativeAdsScript.h"
#include "game/cameras/RealCamera.h"
#include "game/cameras/VehicleCameraController.h"
#include "game/menus/GameConstants.h"
#include "game/menus/SplashLoading.h"
#include "game/missions/CheckPointScript.h"
#include "game/missions/FinalPositionScript.h"
#include "game/missions/ParkingPositionScript.h"
#include "game/missions/StuntFinalPosition.h"
#include "game/missions/TrafficStop.h"
#include "game/progress/GameConstant.h"
#include "game/progress/GameplayScript.h"
#include "game/progress/LevelManagerScript.h"
#include "game/progress/GameCompleteScript.h"
#include "game/progress/PauseMenuScript.h"
#include "game/progress/ScreenShotScript.h"
#include "game/progress/SoundManager.h"
#include "game/progress/TimeTrialScript.h"
#include "game/vehicle/VehicleManager.h"
#include "game/vehicle/VehicleNitro.h"
#include "game/vehicle/VehicleStandardInput.h"
#include "kit/KitKinds.h"
#include "sdk/SdkKinds.h"

namespace game {

namespace {
void registerGameKinds(engine::Registry& r) {
  // progress
  r.add<GameplayScript>("GameplayScript");
  r.add<LevelManagerScript>("LevelManagerScript");
  r.add<ScreenShotScript>("ScreenShotScript");
  r.add<PauseMenuScript>("PauseMenuScript");
  r.add<PauseMenuScriptAnimations>("PauseMenuScriptAnimations");
  r.add<ObjectiveDialogScript>("ObjectiveDialogScript");
  r.add<GameCompleteScript>("GameCompleteScript");
  r.add<GameFailScript>("GameFailScript");
  r.add<TimeTrialScript>("TimeTrialScript");
  r.add<SoundManager>("SoundManager");
  r.add<MenuMusicKeeper>("MenuMusicKeeper");
  // menus
  r.add<GameConstants>("GameConstants");
  r.add<SplashLoading>("SplashLoading");
  r.add<FadeInOut>("FadeInOut");
  r.add<ReviveLoading>("ReviveLoading");
  // missions
  r.add<CheckPointScript>("CheckPointScript");
  r.add<ParkingPositionScript>("ParkingPositionScript");
  r.add<FinalPositionScript>("FinalPositionScript");
  r.add<StuntFinalPosition>("StuntFinalPosition");
  r.add<TrafficStop>("TrafficStop");
  // vehicle
  r.add<VehicleStandardInput>("VehicleStandardInput");
  r.add<VehicleNitro>("VehicleNitro");
  r.add<VehicleManager>("VehicleManager");
  // cameras
  r.add<VehicleCameraController>("VehicleCameraController");
  r.add<RealCamera>("RealCamera");
  // ads
  r.add<AdMediationManager>("AdMediationManager");
  r.add<NativeAdsScript>("NativeAdsScript");
}

// The process-wide flags, under the names scenarios use.
void registerStatics(engine::Registry& r) {
  r.addStatic("GameplayScript.isGameStarted", &GameplayScript::isGameStarted);
  r.addStatic("GameplayScript.isGameComplete", &GameplayScript::isGameComplete);
  r.addStaticObject("GameplayScript.SelectedVehicleCar", [] { return GameplayScript::SelectedVehicleCar.get(); });
  r.addStatic("PauseMenuScript.isGamePaused", &PauseMenuScript::isGamePaused);
  r.addStatic("CheckPointScript.isOver", &CheckPointScript::isOver);
  r.addStatic("ParkingPositionScript.PassengerCount", &ParkingPositionScript::PassengerCount);
  r.addStatic("FinalPositionScript.PassengerCount", &FinalPositionScript::PassengerCount);
  r.addStatic("StuntFinalPosition.isOver", &StuntFinalPosition::isOver);
  r.addStatic("TimeTrialScript.currenttime", &TimeTrialScript::currenttime);
  r.addStaticObject("TrafficStop.TrafficCar", [] { return TrafficStop::TrafficCar.get(); });
  r.addStatic("RealCamera.righLong", &RealCamera::righLong);
  r.addStatic("VehicleStandardInput.istilt", &VehicleStandardInput::istilt);
  r.addStatic("GameConstants.enviormentNo", &GameConstants::enviormentNo);
  r.addStatic("GameConstant.rateUsLink", &GameConstant::rateUsLink);
  r.addStaticObject("AdMediationManager.instance", [] {
    return AdMediationManager::instance.object();
  });
  r.addStatic("AdMediationManager.ispause", &AdMediationManager::ispause);
  r.addStaticObject("SoundManager._instance",
                    [] { return SoundManager::_instance.object(); });
  r.addStaticObject("MenuMusicKeeper.instance",
                    [] { return MenuMusicKeeper::instance.object(); });
}
}  // namespace

void registerAllKinds() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::Registry& r = engine::Registry::instance();
  engine::registerEngineKinds();
  kit::registerKitKinds();
  sdk::registerSdkKinds();
  registerGameKinds(r);
  registerStatics(r);
  GameConstant::init();
}

}  // namespace game
