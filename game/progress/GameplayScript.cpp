#include "game/progress/GameplayScript.h"

#include "engine/Audio.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "game/Lookup.h"
#include "game/ads/AdMediationManager.h"
#include "game/ads/AdRequests.h"
#include "game/cameras/VehicleCameraController.h"
#include "game/missions/CheckPointScript.h"
#include "game/progress/PauseMenuScript.h"
#include "game/progress/StoredChoices.h"
#include "game/vehicle/VehicleNitro.h"
#include "game/vehicle/VehicleStandardInput.h"
#include "kit/VehicleController.h"

namespace game {

using engine::at;
using engine::Log;
using engine::need;

bool GameplayScript::isGameStarted = false;
bool GameplayScript::isGameComplete = false;
engine::ObjectRef GameplayScript::SelectedVehicleCar;

namespace {
struct ArcadeTuning {
  float maxSpeedForward, maxDriveForce, maxBrakeForce, angularDrag;
};
// Buses 1-3 get more pull for the ramps of the stunt tracks; bus 4 keeps its own tuning.
constexpr ArcadeTuning kArcadeTuning[] = {
    {120, 12000, 30000, 0},
    {150, 15000, 35000, 0},
    {200, 18000, 40000, 0},
};
}  // namespace

void GameplayScript::Awake() {
  currentMode = stored::mode(store());
  currentLevel = stored::level(store(), currentMode);
  Log::Info("game mode " + std::to_string(currentMode));
  if (currentMode != 3) {
    if (currentMode == 2) {
      // Mode 2 shares the level groups and start points with mode 1, five entries further on: its
      // stored level 3 becomes 8 and takes child 7.
      currentLevel += 5;
      TrafficCars->SetActive(true);
    }
    Log::Info("stored level " + std::to_string(currentLevel));
    engine::Transform& groups = levelobjectives->transform();
    currentLevelSelected = &groups.child(currentLevel - 1).gameObject();
    // Whatever groups the scene left on are switched off first, so that the selected one alone is
    // active.
    for (engine::Transform* g : groups.children()) g->gameObject().SetActive(false);
    currentLevelSelected->SetActive(true);
  }
  if (currentMode == 3) {
    // The other tracks are not switched off here, so the scene has to keep them inactive.
    levelTracksParentHurdlesMode->transform().child(currentLevel - 1).gameObject().SetActive(true);
    withInstance<VehicleCameraController>("VehicleCameraController", "the arcade camera distance",
                                          [](VehicleCameraController& cam) {
                                            cam.smoothFollowSettings.distance = 8;
                                            cam.smoothFollowSettings.height = 4.5f;
                                          });
  }
  const int bus = stored::bus(store());
  SelectedVehicleCar = at(playercars, bus - 1, "playercars").get();
  SelectedVehicleCar->SetActive(true);
  // The table has rows for buses 1 to 3 alone, so this test also keeps the index in range. Bus 2
  // takes row 1, with a top speed of 150.
  if (currentMode == 3 && bus >= 1 && bus <= 3) {
    auto& vehicle = need(SelectedVehicleCar->GetComponent<kit::VehicleController>(), "VehicleController on the bus");
    const ArcadeTuning& t = kArcadeTuning[bus - 1];
    vehicle.maxSpeedForward = t.maxSpeedForward;
    vehicle.maxDriveForce = t.maxDriveForce;
    vehicle.maxBrakeForce = t.maxBrakeForce;
    vehicle.angularDrag = t.angularDrag;
  }
  // The five added above make this true for every mode 2 level stored as 1 or more.
  if (currentLevel > 5 && currentMode == 2) world().Instantiate("City");
}

void GameplayScript::Start() {
  // A dialog or the pause may have left time stopped.
  world().time().timeScale = 1;
  // Arcade tracks stand on their own terrain away from the town, each with its start point
  // listed after the ten of modes 1 and 2; a scene without them starts every track at entry 0.
  const long long arcadeStart =
      static_cast<long long>(startPoints.size()) >= 10LL + currentLevel ? 9LL + currentLevel : 0;
  // Arcade track 1 needs at least 11 entries and takes index 10; track 20 needs 30 and takes index
  // 29. In the other modes currentLevel already includes the shift of mode 2, so its level 3
  // starts at index 7.
  engine::Transform& start = *at(startPoints, currentMode == 3 ? arcadeStart : currentLevel - 1, "startPoints");
  SelectedVehicleCar->transform().setPosition(start.position());
  SelectedVehicleCar->transform().setRotation(start.rotation());
  // The reference is kept before the image is hidden, because a hidden object can no longer be
  // found by name. PleaseWaitImageCall() needs it later.
  pleasewaitImage = &need(Find("PleaseWait"), "the object named \"PleaseWait\"");
  pleasewaitImage->SetActive(false);
  isGameStarted = false;
  isGameComplete = false;
  // Called for its lookup: the controls must be found before the next line hides them.
  racingControls();
  HideGameButtons();
  currentTime = LevelTime;
  if (engine::SceneObject* opponents = Find("Opponent"))
    totalcarsAsOpponent = static_cast<int>(opponents->transform().childCount());
  withInstance<VehicleStandardInput>("VehicleStandardInput", "SetSteerInput(0)",
                                     [](VehicleStandardInput& in) { in.SetSteerInput(0); });
  CheckPointScript::isOver = false;
}

void GameplayScript::Update() {
  if (!isGameStarted || clockStopped) return;
  if (currentTime > 0 && !PauseMenuScript::isGamePaused) {
    currentTime -= time().deltaTime;
  } else if (!isGameComplete && currentTime <= 0 && !PauseMenuScript::isGamePaused) {
    isGameComplete = true;
    FailBecause(fail::kTimeUp);
    ShowGameOver();
  }
}

bool GameplayScript::resultOrReviveUp() const {
  for (const engine::ObjectRef* dialog :
       {&GameCompleteDialog, &GameFailDialog, &revivePanelDialog, &WatchViderevivePanelDialog})
    if (*dialog && (*dialog)->activeInHierarchy()) return true;
  return false;
}

void GameplayScript::LateUpdate() {
  // Behind the pause dialog they stay beside it on a phone's wide screen, where RESET would
  // move the frozen bus back and CAM swap the view unseen: the dialog's own buttons are the way out.
  const bool paused = pausedialouge && pausedialouge->activeInHierarchy();
  const bool live = !resultOrReviveUp() && !paused;
  for (const engine::ObjectRef& o : hudButtons)
    if (auto* b = o ? o->GetComponent<engine::Button>() : nullptr; b && b->interactable != live) {
      b->interactable = live;
      if (!live) b->pressed = b->hovered = false;
    }
}

// Searches at most once and shares the result with StartingTime, whose Awake() hides the controls,
// so whichever caller comes first must find them active. A failed search is remembered too and
// leaves the reference null. The result replaces a reference set in the scene.
engine::ObjectRef& GameplayScript::racingControls() {
  if (!controlsLookedUp_) {
    RacingControls = Find("Racing Controls");
    controlsLookedUp_ = true;
  }
  return RacingControls;
}

void GameplayScript::HideGameButtons() {
  if (RacingControls) RacingControls->SetActive(false);
  if (auto* in = FindObjectOfType<VehicleStandardInput>()) in->letGoOfControls();
}

void GameplayScript::ShowGameButtons() {
  if (!RacingControls->activeSelf()) RacingControls->SetActive(true);
  const int scheme = stored::controls(store());
  auto button = [this](int i) -> engine::SceneObject& { return *at(GameButtons, i, "GameButtons"); };
  switch (scheme) {
    case 1:
      button(2).SetActive(true);
      button(0).SetActive(false);
      button(1).SetActive(false);
      break;
    case 2:
      button(0).SetActive(true);
      button(1).SetActive(true);
      button(2).SetActive(false);
      break;
    case 3:
      button(0).SetActive(false);
      button(1).SetActive(false);
      button(2).SetActive(false);
      withInstance<VehicleStandardInput>("VehicleStandardInput", "SetTilt()",
                                         [](VehicleStandardInput& in) { in.SetTilt(); });
      break;
    default:
      break;
  }
}

void GameplayScript::ShowGameComplete() {
  world().time().timeScale = 1;
  isGameComplete = true;
  levelcompleteSprite->SetActive(true);
  // The three delays count from the same moment: the sprite stands for 2 seconds, the wait image
  // follows, the ad is requested at 3.5 and the dialog opens at 4. The ad request thus comes while
  // the wait image is up.
  Invoke("PleaseWaitImageCall", 2);
  Invoke("AdsCalling", 3.5f);
  Invoke("GameCompleteDialogMethod", 4);
}

void GameplayScript::ShowGameOver() {
  world().time().timeScale = 1;
  levelFailsprite->SetActive(true);
  // The same chain as for a win, but the ad request and the dialog each come half a second sooner.
  Invoke("PleaseWaitImageCall", 2);
  Invoke("AdsCalling", 3);
  Invoke("GameFailDialogMethod", 3.5f);
}

void GameplayScript::FailBecause(const std::string& reason) {
  if (failReason_.empty()) failReason_ = reason;
}

void GameplayScript::PleaseWaitImageCall() {
  // Both results share this step, so it hides whichever sprite is showing.
  if (levelFailsprite->activeSelf()) levelFailsprite->SetActive(false);
  if (levelcompleteSprite->activeSelf()) levelcompleteSprite->SetActive(false);
  pleasewaitImage->SetActive(true);
}

void GameplayScript::AdsCalling() {
  // The delayed call is queued on every platform; elsewhere than on mobile it ends here and the
  // dialog follows without an ad.
  if (!world().platform().isMobile()) return;
  ads::requestInterstitial();
}

void GameplayScript::GameCompleteDialogMethod() {
  if (world().platform().isMobile()) ads::showNativeAd();
  world().time().timeScale = 0;
  pleasewaitImage->SetActive(false);
  const int modeNumber = stored::mode(store());
  const std::string mode = std::to_string(modeNumber);
  const int unlocked = store().GetInt("totalLevels" + mode, 1);
  const int played = stored::level(store(), modeNumber);
  Log::Info("level complete: mode " + mode + ", level " + std::to_string(played) + ", unlocked " +
            std::to_string(unlocked));
  const int reward = played * 100;  // the level is 1-20 by now
  RewardText->text = std::to_string(reward);
  // No bonus is paid for the time left: the dialog only shows it, and only after a time trial,
  // since the stored value is whatever the last time trial left behind.
  const bool timed = modeNumber == 2;
  TimeBonus->gameObject().SetActive(timed);
  if (timed) TimeBonus->text = std::to_string(store().GetInt("RemainingTime"));
  stored::addCash(store(), reward);
  if (played == unlocked && unlocked + 1 <= 5) store().SetInt("totalLevels" + mode, unlocked + 1);
  stored::markDone(store(), modeNumber, played);
  // After the mode's last level Next leads back to the modes: the dialog says why.
  if (AllDoneText) AllDoneText->gameObject().SetActive(played >= stored::lastLevel(modeNumber));
  HideGameButtons();
  GameCompleteDialog->SetActive(true);
  world().time().timeScale = 0;
  playSound("GPSound", false);
  playSound("LevelCompleteSound", true);
}

void GameplayScript::GameFailDialogMethod() {
  if (world().platform().isMobile()) ads::showNativeAd();
  world().time().timeScale = 0;
  pleasewaitImage->SetActive(false);
  if (FailReasonText) FailReasonText->text = failReason_.empty() ? fail::kUnknown : failReason_;
  GameFailDialog->SetActive(true);
  if (engine::SceneObject* controls = Find("Racing Controls")) controls->SetActive(false);
  playSound("GPSound", false);
  playSound("LevelFailsound", true);
}

// Looks the object up at each call, so it must be active under this name and carry an AudioSource,
// for stopping as well as for playing.
void GameplayScript::playSound(const char* objectName, bool play) {
  engine::SceneObject& obj = need(Find(objectName), std::string("the object named \"") + objectName + "\"");
  auto& source = need(obj.GetComponent<engine::AudioSource>(), std::string("an AudioSource on ") + objectName);
  if (play)
    source.Play();
  else
    source.Stop();
}

void GameplayScript::reviveButtonPressed() {
  // Time was stopped for the panels; it runs again and both are closed before VehicleNitro carries
  // out the revival.
  world().time().timeScale = 1;
  revivePanelDialog->SetActive(false);
  WatchViderevivePanelDialog->SetActive(false);
  withInstance<VehicleNitro>("VehicleNitro", "ReviveFromLastCheckPointSmash()",
                             [](VehicleNitro& n) { n.ReviveFromLastCheckPointSmash(); });
}

void GameplayScript::ShowRewardedAd() {
  // Once the level is decided there is nothing left to revive, so no video is requested.
  if (isGameComplete) return;
  ads::requestRewardedVideo("GamePlay");
}

void GameplayScript::pausebuttonclicked() {
  // A result or revive panel already holds the screen, so the pause dialog is not laid over it.
  if (resultOrReviveShowing(world())) return;
  world().time().timeScale = 0;
  if (world().platform().isMobile()) {
    AdMediationManager::ispause = true;
    ads::showNativeAd();
    ads::requestInterstitial();
  }
  pausedialouge->SetActive(true);
}

void GameplayScript::CheckStatus() {
  if (carsReachedFinal >= totalcarsAsOpponent) {
    FailBecause(fail::kBeaten);
    ShowGameOver();
    return;
  }
  if (!CheckPointScript::isOver) warningtext->gameObject().SetActive(true);
  Invoke("TextDisable", 3);
  Log::Info("other cars are still on their way");
}

void GameplayScript::TextDisable() { warningtext->gameObject().SetActive(false); }

std::string GameplayScript::ToMinuteSeconds(float time) {
  // The cast drops the fraction, and seconds below 10 get a leading zero: 125.9 gives "2 : 05" and
  // 75 gives "1 : 15".
  const int whole = static_cast<int>(time);
  const int minutes = whole / 60;
  const int seconds = whole % 60;
  return std::to_string(minutes) + (seconds < 10 ? " : 0" : " : ") + std::to_string(seconds);
}

void GameplayScript::describe(engine::Kind<GameplayScript>& k) {
  using G = GameplayScript;
  k.field("RacingControls", &G::RacingControls)
      .field("GameButtons", &G::GameButtons)
      .field("LevelTime", &G::LevelTime)
      .state("currentTime", &G::currentTime)
      .field("GameCompleteDialog", &G::GameCompleteDialog)
      .field("GameFailDialog", &G::GameFailDialog)
      .field("RewardText", &G::RewardText)
      .field("TimeBonus", &G::TimeBonus)
      .field("pausedialouge", &G::pausedialouge)
      .field("carsReachedFinal", &G::carsReachedFinal)
      .field("totalcarsAsOpponent", &G::totalcarsAsOpponent)
      .field("warningtext", &G::warningtext)
      .field("levelcompleteSprite", &G::levelcompleteSprite)
      .field("levelFailsprite", &G::levelFailsprite)
      .field("pleasewaitImage", &G::pleasewaitImage)
      .field("levelobjectives", &G::levelobjectives)
      .state("currentLevelSelected", &G::currentLevelSelected)
      .field("startPoints", &G::startPoints)
      .state("currentLevel", &G::currentLevel)
      .field("playercars", &G::playercars)
      .state("currentMode", &G::currentMode)
      .field("TrafficCars", &G::TrafficCars)
      .field("levelTracksParentHurdlesMode", &G::levelTracksParentHurdlesMode)
      .field("revivePanelDialog", &G::revivePanelDialog)
      .field("WatchViderevivePanelDialog", &G::WatchViderevivePanelDialog)
      .field("FailReasonText", &G::FailReasonText)
      .field("AllDoneText", &G::AllDoneText)
      .field("hudButtons", &G::hudButtons)
      .state("failReason", &G::failReason_)
      .op("ShowGameComplete", &G::ShowGameComplete)
      .op("ShowGameOver", &G::ShowGameOver)
      .op("FailBecause", &G::FailBecause)
      .op("HideGameButtons", &G::HideGameButtons)
      .op("ShowGameButtons", &G::ShowGameButtons)
      .op("CheckStatus", &G::CheckStatus)
      .op("TextDisable", &G::TextDisable)
      .op("PleaseWaitImageCall", &G::PleaseWaitImageCall)
      .op("AdsCalling", &G::AdsCalling)
      .op("GameCompleteDialogMethod", &G::GameCompleteDialogMethod)
      .op("GameFailDialogMethod", &G::GameFailDialogMethod)
      .op("reviveButtonPressed", &G::reviveButtonPressed)
      .op("ShowRewardedAd", &G::ShowRewardedAd)
      .op("pausebuttonclicked", &G::pausebuttonclicked)
      .state("clockStopped", &G::clockStopped)
      .op("StopClock", &G::StopClock);
}

}  // namespace game
