#include "game/missions/VehicleGameControl.h"

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "game/Lookup.h"
#include "game/missions/CheckPointScript.h"
#include "game/missions/ExitCarScript.h"
#include "game/missions/StuntFinalPosition.h"
#include "game/progress/GameplayScript.h"

namespace game {

using engine::Log;

void VehicleGameControl::Start() {
  if (!CheckPoints) {
    CheckPoints = FindWithTag("TrackCheckPoints");
    if (!CheckPoints) {
      // Off the stunt tracks there is no group and nothing to count; on one it is a fault.
      if (store().GetInt("SelectedMode") == 3)
        Log::Warning("VehicleGameControl: the stunt track has no group tagged \"TrackCheckPoints\"");
      return;
    }
  }
  const engine::Transform& group = CheckPoints->transform();
  if (group.childCount() == 0) {
    Log::Warning("VehicleGameControl: the checkpoint group " + CheckPoints->path() + " is empty");
    return;
  }
  checkpoints.clear();
  for (engine::Transform* child : group.children()) {
    checkpoints.emplace_back(&child->gameObject());
    child->gameObject().SetActive(false);
  }
  checkpoints.front()->SetActive(true);
}

void VehicleGameControl::OnTriggerEnter(engine::Collider& other) {
  engine::SceneObject& o = other.gameObject();
  if (o.CompareTag("NitroPlane")) Log::Info("On COllision Enter");
  // The sea of the tracks is a volume the bus sinks into (see the collision below).
  if (o.CompareTag("Water")) {
    Log::Info("On COllision Enter   :Water");
    splash();
  }
  if (o.CompareTag("CheckPoint") && gameObject().CompareTag("Player")) {
    o.SetActive(false);
    ++checkPointachieved;
    UpdateCount();
  }
}

void VehicleGameControl::OnCollisionEnter(engine::Collision& collision) {
  const std::string& tag = collision.gameObject().tag;
  Log::Info("On COllision Enter   :" + tag);
  if (tag == "Water") splash();
}

void VehicleGameControl::splash() {
  // A won level is never thrown away: the bus may still roll off the final platform. The
  // win flags are only trusted while this level has ended, as they outlive a level.
  if (GameplayScript::isGameComplete && (StuntFinalPosition::isOver || CheckPointScript::isOver)) return;
  if (waterParticels) {
    waterParticels->SetActive(true);
    waterParticels->transform().setPosition(transform().position());
    waterParticels->transform().setParent(&transform());
  }
  Log::Info("Game Over");
  // A fall ends the run with the failed dialog and its reason, as every other failure does:
  // a silent restart left the player guessing what happened. Restart is one press away.
  if (GameplayScript::isGameComplete) return;
  GameplayScript::isGameComplete = true;
  stopLevelClocks();
  if (auto* stunt = FindObjectOfType<StuntFinalPosition>()) stunt->setEnabled(false);
  withInstance<GameplayScript>("GameplayScript", "ShowGameOver()", [](GameplayScript& g) {
    g.FailBecause(fail::kFellOff);
    g.HideGameButtons();
    g.ShowGameOver();
  });
}

void VehicleGameControl::UpdateCount() {
  Log::Info("CheckPints Achieved " + std::to_string(checkPointachieved));
  if (checkPointachieved < static_cast<int>(checkpoints.size()))
    engine::at(checkpoints, checkPointachieved, "checkpoints")->SetActive(true);
  else
    Log::Info("All CheckPoitns Completed");
}

void VehicleGameControl::DisableParicles() { world().LoadScene(world().sceneIndex()); }

void VehicleGameControl::describe(engine::Kind<VehicleGameControl>& k) {
  using V = VehicleGameControl;
  k.field("waterParticels", &V::waterParticels)
      .field("CheckPoints", &V::CheckPoints)
      .state("checkpoints", &V::checkpoints)
      .state("checkPointachieved", &V::checkPointachieved)
      .op("DisableParicles", &V::DisableParicles);
}

}  // namespace game
