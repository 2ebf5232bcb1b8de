#pragma once
// The gameplay controller: turns the one GamePlay layout into a level run of the stored
// mode, level and bus, keeps the level clock, and runs the end-of-level sequences.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace game {

// What the level-failed dialog says went wrong.
namespace fail {
inline constexpr const char* kTimeUp = "Time up";
inline constexpr const char* kWrongWay = "Wrong way";
inline constexpr const char* kInTheWater = "In the water";
inline constexpr const char* kSmashed = "Smashed";
inline constexpr const char* kOffTrack = "Off the track";
inline constexpr const char* kFellOff = "You fell off the track";
inline constexpr const char* kBeaten = "Beaten — a car finished first";
inline constexpr const char* kUnknown = "Try again";
}  // namespace fail

class GameplayScript : public engine::Component {
 public:
  engine::ObjectRef RacingControls;
  std::vector<engine::ObjectRef> GameButtons;
  static bool isGameStarted;
  static bool isGameComplete;
  float LevelTime = 300;
  engine::ObjectRef GameCompleteDialog;
  engine::ObjectRef GameFailDialog;
  engine::Ref<engine::Text> RewardText;
  engine::Ref<engine::Text> TimeBonus;
  engine::ObjectRef pausedialouge;
  int carsReachedFinal = 0;
  int totalcarsAsOpponent = 0;
  engine::Ref<engine::Text> warningtext;
  engine::ObjectRef levelcompleteSprite;
  engine::ObjectRef levelFailsprite;
  engine::ObjectRef pleasewaitImage;
  engine::ObjectRef levelobjectives;
  std::vector<engine::TransformRef> startPoints;
  static engine::ObjectRef SelectedVehicleCar;
  std::vector<engine::ObjectRef> playercars;
  engine::ObjectRef TrafficCars;
  engine::ObjectRef levelTracksParentHurdlesMode;
  engine::ObjectRef revivePanelDialog;
  engine::ObjectRef WatchViderevivePanelDialog;
  // The level-failed dialog's line under its title; a scene without it shows no reason.
  engine::Ref<engine::Text> FailReasonText;
  // The level-complete dialog's word that every level of the mode is done (shown after the
  // last one, where Next goes back to the modes); optional.
  engine::Ref<engine::Text> AllDoneText;
  // The HUD's own buttons (RESET, CAM, pause): none of them has anything to do while a
  // result dialog, a revive offer or the pause dialog holds the level, so there they read as off and take no
  // press; the dialog's buttons are the ones to use.
  std::vector<engine::ObjectRef> hudButtons;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  // A result dialog or a revive offer of this level is up.
  bool resultOrReviveUp() const;

  void ShowGameComplete();
  void ShowGameOver();
  // Whoever fails the level says why first; the first reason given is the one shown.
  void FailBecause(const std::string& reason);
  const std::string& failReason() const { return failReason_; }
  void HideGameButtons();
  void ShowGameButtons();
  void CheckStatus();
  void TextDisable();
  void PleaseWaitImageCall();
  void AdsCalling();
  void GameCompleteDialogMethod();
  void GameFailDialogMethod();
  void reviveButtonPressed();
  void ShowRewardedAd();
  void pausebuttonclicked();
  // A mission that has won but ends the level a few seconds later stops the clock first, so
  // that running out of time meanwhile cannot turn the win into a failure.
  void StopClock() { clockStopped = true; }
  static std::string ToMinuteSeconds(float time);
  // "Racing Controls", looked up by name once per level and shared: once hidden, a lookup
  // by name would no longer find it.
  engine::ObjectRef& racingControls();

  static void describe(engine::Kind<GameplayScript>& k);

 private:
  void playSound(const char* objectName, bool play);

  float currentTime = 0;
  engine::ObjectRef currentLevelSelected;
  int currentLevel = 1;
  int currentMode = 0;
  bool clockStopped = false;
  bool controlsLookedUp_ = false;
  std::string failReason_;
};

}  // namespace game
