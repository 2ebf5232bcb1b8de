#pragma once
// The pause dialog and the choice of control scheme.
#include <vector>

#include "engine/Animation.h"
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class PauseMenuScript : public engine::Component {
 public:
  engine::ObjectRef PauseDialog;
  engine::Ref<engine::Animator> anim;
  static bool isGamePaused;
  engine::ObjectRef buttonsTick;
  engine::ObjectRef steeringTick;
  engine::ObjectRef TiltTick;
  engine::ObjectRef LeftButton;
  engine::ObjectRef RightButton;
  engine::ObjectRef Steering;

  void Start() override;
  void PauseButtonClicked();
  void ShowPauseDailog();
  void ResumeButtonClicked();
  void HidePauseDialog();
  void RestartButtonClicked();
  void HomeButtonClicked();
  void SteeringOptionClicked();
  void ButtonsOptionClicked();
  void TiltOptionClicked();
  static void describe(engine::Kind<PauseMenuScript>& k);

 private:
  void showTicks(bool steering, bool buttons, bool tilt);
  bool isPaused = false;
};

// A result dialog or a revive offer is up: it holds the level frozen, and pausing over it (or
// unpausing behind it) would set the world moving. The back key also leaves a full-screen ad
// alone; the pause button cannot be reached under one.
bool resultOrReviveShowing(const engine::World& world);

// A stop has the bus: its bar is filling, or the game holds the bus with the stop's camera
// on while the passenger walks, and the stop's own buttons (OPEN DOOR) are up.
bool parkingViewShowing(const engine::World& world);

// Pauses and resumes with the device's back key, sliding the pause panel.
class PauseMenuScriptAnimations : public engine::Component {
 public:
  engine::ObjectRef pauseMenuPanel;
  // Banners and mission dialogs the back key must not pause over: the end-of-level banners
  // and their please-wait, and every dialog that waits for its own answer.
  std::vector<engine::ObjectRef> unlessShown;
  void Start() override;
  void Update() override;
  void PauseGame();
  void UnpauseGame();
  static void describe(engine::Kind<PauseMenuScriptAnimations>& k);

 private:
  engine::Ref<engine::Animator> anim;
  bool isPaused = false;
};

// The objective dialog that opens every level; its OK starts the run.
class ObjectiveDialogScript : public engine::Component {
 public:
  engine::ObjectRef ObjectiveDialog;
  void ShowObjectiveDialog();
  void HideObjectiveDialog();
  void OkButtonClicked();
  static void describe(engine::Kind<ObjectiveDialogScript>& k);
};

}  // namespace game
