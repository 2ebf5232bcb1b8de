#include "game/missions/StartingTime.h"

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/progress/GameplayScript.h"

namespace game {

using engine::Log;
using engine::WaitForSeconds;

void StartingTime::Awake() {
  // Hidden once, "Racing Controls" can no longer be found by name: the controller's find
  // is shared. The controls go at once, not before the first frame: the press that starts
  // a race has just shown them, and they would flash for a frame.
  auto* gms = FindObjectOfType<GameplayScript>();
  controlsActive = gms ? gms->racingControls().get() : Find("Racing Controls");
  if (!controlsActive) throw engine::MissingReference("the object named \"Racing Controls\"");
  controlsActive->SetActive(false);
}

void StartingTime::Start() { StartCoroutine(getReady()); }

engine::Routine StartingTime::getReady() {
  showcountdown = true;
  countdown = "3";
  co_await WaitForSeconds{1};
  TextUpdate();
  countdown = "2";
  co_await WaitForSeconds{1};
  TextUpdate();
  countdown = "1";
  co_await WaitForSeconds{1};
  TextUpdate();
  countdown = "GO";
  co_await WaitForSeconds{1};
  TextUpdate();
  countdown = "";
  co_await WaitForSeconds{1};
  showcountdown = false;
  TextUpdate();
}

void StartingTime::TextUpdate() {
  if (showcountdown) {
    text->gameObject().SetActive(true);
    text->text = countdown;
    return;
  }
  text->gameObject().SetActive(false);
  controlsActive->SetActive(true);
  Log::Info("countdown over: the race is on");
  if (racers)
    for (engine::NavMeshAgent* a : racers->GetComponentsInChildren<engine::NavMeshAgent>(true)) a->isStopped = false;
}

void StartingTime::describe(engine::Kind<StartingTime>& k) {
  using S = StartingTime;
  k.field("countdown", &S::countdown)
      .field("showcountdown", &S::showcountdown)
      .field("text", &S::text)
      .field("racers", &S::racers)
      .state("controlsActive", &S::controlsActive)
      .op("TextUpdate", &S::TextUpdate);
}

}  // namespace game
