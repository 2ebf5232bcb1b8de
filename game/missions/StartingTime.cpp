#include "game/missions/StartingTime.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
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

// The bus waits on the grid for GO: it settles on its wheels where it was placed and does not
// roll forward, whatever is held.
void StartingTime::FixedUpdate() {
  if (!holding_) return;
  engine::SceneObject* bus = GameplayScript::SelectedVehicleCar.get();
  if (bus == nullptr) return;
  if (auto* body = bus->GetComponent<engine::Rigidbody>(); body != nullptr && !body->isKinematic) {
    body->velocity = {0, std::min(body->velocity.y, 0.0f), 0};
    body->angularVelocity = {0, 0, 0};
  }
}

void StartingTime::Start() {
  holding_ = true;
  StartCoroutine(getReady());
}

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
  holding_ = false;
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
