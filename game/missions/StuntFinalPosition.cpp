#include "game/missions/StuntFinalPosition.h"

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/Lookup.h"
#include "game/cameras/VehicleCameraController.h"
#include "game/progress/GameplayScript.h"
#include "game/progress/TimeTrialScript.h"
#include "game/vehicle/VehicleStandardInput.h"

namespace game {

using engine::need;

bool StuntFinalPosition::isOver = false;

bool isPlayerVehicle(const engine::Collider& c) {
  if (c.gameObject().CompareTag("Player")) return true;
  const engine::Rigidbody* body = c.attachedRigidbody();
  return body != nullptr && body->gameObject().CompareTag("Player");
}

// The flag is static and outlives a level. Left set, it would let VehicleGameControl take an
// earlier win for one of this level.
void StuntFinalPosition::Start() { isOver = false; }

void StuntFinalPosition::OnTriggerEnter(engine::Collider& other) {
  engine::Log::Info("Stunt Final Pos " + other.gameObject().name);
  // GameplayScript sets isGameComplete when the clock runs out too, so a lost level cannot be won
  // afterwards. The test also keeps a second collider of the same vehicle from queuing
  // GameComplete() again.
  if (!isPlayerVehicle(other) || GameplayScript::isGameComplete) return;
  GameplayScript::isGameComplete = true;
  isOver = true;
  engine::SceneObject& camera = need(FindWithTag("MainCamera"), "the object tagged \"MainCamera\"");
  need(camera.GetComponent<VehicleCameraController>(), "VehicleCameraController on the main camera").target.reset();
  withInstance<GameplayScript>("GameplayScript", "HideGameButtons()", [](GameplayScript& g) { g.HideGameButtons(); });
  withInstance<VehicleStandardInput>("VehicleStandardInput", "SetSteerInput(-1)",
                                     [](VehicleStandardInput& in) { in.SetSteerInput(-1); });
  if (auto* clock = FindObjectOfType<TimeTrialScript>()) clock->setEnabled(false);
  Invoke("GameComplete", 1);
}

void StuntFinalPosition::GameComplete() {
  withInstance<GameplayScript>("GameplayScript", "ShowGameComplete()", [](GameplayScript& g) { g.ShowGameComplete(); });
}

void StuntFinalPosition::describe(engine::Kind<StuntFinalPosition>& k) {
  k.op("GameComplete", &StuntFinalPosition::GameComplete);
}

}  // namespace game
