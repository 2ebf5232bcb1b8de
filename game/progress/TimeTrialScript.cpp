#include "game/progress/TimeTrialScript.h"

#include <cmath>
#include <sstream>

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "game/Lookup.h"
#include "game/progress/GameplayScript.h"
#include "game/progress/StoredChoices.h"

namespace game {

float TimeTrialScript::currenttime = 0.0f;

std::string TimeTrialScript::ToMinuteSeconds(float time) { return GameplayScript::ToMinuteSeconds(time); }

void TimeTrialScript::Start() {
  iscurrenttime = true;
  currentLevel = stored::level(store(), stored::mode(store()));
  mytext = gameObject().GetComponent<engine::Text>();
  if (currentLevel < 1 || static_cast<std::size_t>(currentLevel) > leveltime.size()) {
    // A level the table does not time gets no clock rather than a guessed limit.
    engine::Log::Error("time trial: no time limit for level " + std::to_string(currentLevel) + " (the table has " +
                       std::to_string(leveltime.size()) + ")");
    iscurrenttime = false;
    return;
  }
  const float limit = leveltime[static_cast<std::size_t>(currentLevel - 1)];
  if (std::isnan(limit) || limit < 0 || std::isinf(limit)) {
    // A negative limit is a slip in the scene, not a level to lose in its first frame: the
    // level is played untimed, and the time left reads 0.
    engine::Log::Warning(gameObject().path() + ": TimeTrialScript.leveltime[" + std::to_string(currentLevel - 1) +
                         "] is " + (std::ostringstream() << limit).str() + ", not a time limit in seconds; level " +
                         std::to_string(currentLevel) + " runs without the clock");
    currenttime = 0;
    iscurrenttime = false;
    return;
  }
  currenttime = limit;
  if (mytext) mytext->text = ToMinuteSeconds(currenttime);
  engine::Log::Info("time trial level " + std::to_string(currentLevel) + ": " + std::to_string(currenttime) + " s");
}

// A trial is against the time the player can drive: the clock waits while the briefing is
// up and, in a race, until the countdown lets the bus go. Both end by showing the driving
// controls, so their showing is the start.
bool TimeTrialScript::drivingMayStart() {
  if (!GameplayScript::isGameStarted) return false;
  auto* gms = FindObjectOfType<GameplayScript>();
  if (gms == nullptr) return true;
  const engine::ObjectRef& controls = gms->racingControls();
  return !controls || controls->activeInHierarchy();
}

void TimeTrialScript::Update() {
  if (!started_) {
    if (!iscurrenttime || !drivingMayStart()) return;
    started_ = true;
  }
  if (currenttime >= 0 && iscurrenttime) {
    currenttime -= time().deltaTime;
    mytext->text = ToMinuteSeconds(currenttime);
  }
  if (currenttime <= 0 && iscurrenttime) showgameover();
}

void TimeTrialScript::showgameover() {
  iscurrenttime = false;
  GameplayScript::isGameComplete = true;
  withInstance<GameplayScript>("GameplayScript", "ShowGameOver()", [](GameplayScript& g) {
    g.FailBecause(fail::kTimeUp);
    g.ShowGameOver();
  });
}

void TimeTrialScript::GetRemainingTime() {
  const float limit = engine::at(leveltime, currentLevel - 1, "leveltime");
  // The limit cancels out and the cast drops the fraction: 120 - (120 - 83.7) is stored as 83.
  remainingTime = static_cast<int>(limit - (limit - currenttime));
  store().SetInt("RemainingTime", remainingTime);
  engine::Log::Info("remaining time " + std::to_string(remainingTime));
}

void TimeTrialScript::describe(engine::Kind<TimeTrialScript>& k) {
  using T = TimeTrialScript;
  k.field("leveltime", &T::leveltime)
      .field("iscurrenttime", &T::iscurrenttime)
      .state("mytext", &T::mytext)
      .state("currentLevel", &T::currentLevel)
      .state("remainingTime", &T::remainingTime)
      .state("started", &T::started_)
      .op("showgameover", &T::showgameover)
      .op("GetRemainingTime", &T::GetRemainingTime);
}

}  // namespace game
