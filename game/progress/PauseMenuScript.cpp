#include "game/progress/PauseMenuScript.h"

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "game/Lookup.h"
#include "game/ads/AdRequests.h"
#include "game/menus/BackKey.h"
#include "game/missions/CheckPointScript.h"
#include "game/missions/StopBay.h"
#include "game/missions/StuntFinalPosition.h"
#include "game/progress/ClickSound.h"
#include "game/progress/GameplayScript.h"
#include "game/progress/StoredChoices.h"
#include "game/vehicle/VehicleStandardInput.h"

namespace game {

bool PauseMenuScript::isGamePaused = false;

void PauseMenuScript::showTicks(bool steering, bool buttons, bool tilt) {
  steeringTick->SetActive(steering);
  buttonsTick->SetActive(buttons);
  TiltTick->SetActive(tilt);
}

void PauseMenuScript::Start() {
  isGamePaused = false;
  switch (stored::controls(store())) {
    case 1:
      showTicks(true, false, false);
      break;
    case 2:
      showTicks(false, true, false);
      break;
    case 3:
      showTicks(false, false, true);
      break;
    default:
      break;
  }
}

void PauseMenuScript::PauseButtonClicked() {
  // The pause button stays on screen beside a result dialog or a revive offer.
  if (resultOrReviveShowing(world())) return;
  isGamePaused = true;
  anim->setEnabled(true);
  anim->Play("PauseMenuSlideIn");
  isPaused = true;
  world().time().timeScale = 0;
  ShowPauseDailog();
}

void PauseMenuScript::ShowPauseDailog() {
  isGamePaused = true;
  anim->setEnabled(true);
  anim->Play("PauseMenuSlideIn");
  isPaused = true;
  world().time().timeScale = 0;
}

void PauseMenuScript::ResumeButtonClicked() {
  world().time().timeScale = 1;
  hideNativeAdOnMobile(*this);
  playClickSound(*this);
  isGamePaused = false;
  HidePauseDialog();
}

// Leaves isGamePaused as it is; ResumeButtonClicked clears the flag itself before calling this.
void PauseMenuScript::HidePauseDialog() {
  PauseDialog->SetActive(false);
  world().time().timeScale = 1;
}

void PauseMenuScript::RestartButtonClicked() {
  playClickSound(*this);
  hideNativeAdOnMobile(*this);
  // Flag and time scale are put back before the load, so that the pause does not carry over into
  // the reloaded scene.
  isGamePaused = false;
  world().time().timeScale = 1;
  world().LoadScene(world().sceneIndex());
}

void PauseMenuScript::HomeButtonClicked() {
  playClickSound(*this);
  hideNativeAdOnMobile(*this);
  isGamePaused = false;
  world().time().timeScale = 1;
  world().LoadScene("MainMenu");
}

// The three options follow one pattern: move the tick, show the matching on-screen controls, store
// the number and set the tilt state. The number must match the cases in Start: 1 stored here ticks
// steering again at the next start.
void PauseMenuScript::SteeringOptionClicked() {
  playClickSound(*this);
  showTicks(true, false, false);
  Steering->SetActive(true);
  LeftButton->SetActive(false);
  RightButton->SetActive(false);
  store().SetInt("Controls", 1);
  VehicleStandardInput::istilt = false;
}

void PauseMenuScript::ButtonsOptionClicked() {
  playClickSound(*this);
  showTicks(false, true, false);
  Steering->SetActive(false);
  LeftButton->SetActive(true);
  RightButton->SetActive(true);
  store().SetInt("Controls", 2);
  VehicleStandardInput::istilt = false;
}

void PauseMenuScript::TiltOptionClicked() {
  playClickSound(*this);
  showTicks(false, false, true);
  Steering->SetActive(false);
  // Tilt is switched on through the input component's own method, where the other two options just
  // clear the static flag. It needs neither wheel nor buttons, so both are hidden.
  withInstance<VehicleStandardInput>("VehicleStandardInput", "SetTilt()",
                                     [](VehicleStandardInput& in) { in.SetTilt(); });
  LeftButton->SetActive(false);
  RightButton->SetActive(false);
  store().SetInt("Controls", 3);
}

void PauseMenuScript::describe(engine::Kind<PauseMenuScript>& k) {
  using P = PauseMenuScript;
  k.field("PauseDialog", &P::PauseDialog)
      .field("anim", &P::anim)
      .field("buttonsTick", &P::buttonsTick)
      .field("steeringTick", &P::steeringTick)
      .field("TiltTick", &P::TiltTick)
      .field("LeftButton", &P::LeftButton)
      .field("RightButton", &P::RightButton)
      .field("Steering", &P::Steering)
      .state("isPaused", &P::isPaused)
      .op("PauseButtonClicked", &P::PauseButtonClicked)
      .op("ShowPauseDailog", &P::ShowPauseDailog)
      .op("ResumeButtonClicked", &P::ResumeButtonClicked)
      .op("HidePauseDialog", &P::HidePauseDialog)
      .op("RestartButtonClicked", &P::RestartButtonClicked)
      .op("HomeButtonClicked", &P::HomeButtonClicked)
      .op("SteeringOptionClicked", &P::SteeringOptionClicked)
      .op("ButtonsOptionClicked", &P::ButtonsOptionClicked)
      .op("TiltOptionClicked", &P::TiltOptionClicked);
}

// ---------------------------------------------------------------- back key

void PauseMenuScriptAnimations::Start() {
  world().time().timeScale = 1;
  anim = pauseMenuPanel->GetComponent<engine::Animator>();
  // The animator stays off until PauseGame enables it, so the panel does not slide before the
  // first pause.
  anim->setEnabled(false);
}

void PauseMenuScriptAnimations::Update() {
  if (!input().GetKeyUp("Escape")) return;
  if (ads::fullScreenAdShowing(world()) || resultOrReviveShowing(world())) return;
  // Once the level has ended (the finish crossed, the fail under way) its closing shot and
  // result belong to the player; a pause menu there would only freeze them half-way.
  if (!isPaused && (GameplayScript::isGameComplete || CheckPointScript::isOver || StuntFinalPosition::isOver)) return;
  // The panel is the pause dialog itself: once its own buttons have closed it, the back key
  // opens it again rather than "unpausing" a game that runs already.
  if (isPaused && !pauseMenuPanel->activeInHierarchy()) isPaused = false;
  if (!isPaused) {
    // As a phone's back key does, the press belongs to what is on top: a dialog with a back
    // answer of its own took it already, and a banner, a waiting dialog or a stop holding the
    // bus takes it without an answer. Pausing over them put the pause menu's buttons where
    // the player was about to press the dialog's.
    if (BackKey::tookThisFrame(world()) || parkingViewShowing(world())) return;
    for (const engine::ObjectRef& o : unlessShown)
      if (o && o->activeInHierarchy()) return;
    PauseGame();
  } else {
    UnpauseGame();
    // Leaving the pause dialog by the back key lets the level clock run again, as Resume does.
    PauseMenuScript::isGamePaused = false;
  }
}

bool resultOrReviveShowing(const engine::World& world) {
  const GameplayScript* g = world.findObjectOfType<GameplayScript>();
  return g != nullptr && g->resultOrReviveUp();
}

bool parkingViewShowing(const engine::World& world) {
  for (const StopBay* bay : world.findObjectsOfType<StopBay>()) {
    if (bay->ParkingCamera && bay->ParkingCamera->activeInHierarchy()) return true;
    if (bay->parkingImage && bay->parkingImage->gameObject().activeInHierarchy()) return true;
  }
  return false;
}

void PauseMenuScriptAnimations::PauseGame() {
  anim->setEnabled(true);
  anim->Play("PauseMenuSlideIn");
  isPaused = true;
  world().time().timeScale = 0;
}

// Relies on the animator being enabled already; Update gets here only while isPaused is set, which
// PauseGame does after enabling it.
void PauseMenuScriptAnimations::UnpauseGame() {
  isPaused = false;
  anim->Play("PauseMenuSlideOut");
  world().time().timeScale = 1;
}

void PauseMenuScriptAnimations::describe(engine::Kind<PauseMenuScriptAnimations>& k) {
  using P = PauseMenuScriptAnimations;
  k.field("pauseMenuPanel", &P::pauseMenuPanel)
      .field("unlessShown", &P::unlessShown)
      .state("anim", &P::anim)
      .state("isPaused", &P::isPaused)
      .op("PauseGame", &P::PauseGame)
      .op("UnpauseGame", &P::UnpauseGame);
}

// ---------------------------------------------------------------- objective dialog

void ObjectiveDialogScript::ShowObjectiveDialog() { ObjectiveDialog->SetActive(true); }
void ObjectiveDialogScript::HideObjectiveDialog() { ObjectiveDialog->SetActive(false); }

// Lets time run, brings the driving buttons back and raises the static start flag before the
// dialog closes.
void ObjectiveDialogScript::OkButtonClicked() {
  world().time().timeScale = 1;
  playClickSound(*this);
  withInstance<GameplayScript>("GameplayScript", "ShowGameButtons()", [](GameplayScript& g) { g.ShowGameButtons(); });
  GameplayScript::isGameStarted = true;
  HideObjectiveDialog();
}

void ObjectiveDialogScript::describe(engine::Kind<ObjectiveDialogScript>& k) {
  using O = ObjectiveDialogScript;
  k.field("ObjectiveDialog", &O::ObjectiveDialog)
      .op("ShowObjectiveDialog", &O::ShowObjectiveDialog)
      .op("HideObjectiveDialog", &O::HideObjectiveDialog)
      .op("OkButtonClicked", &O::OkButtonClicked);
}

}  // namespace game
