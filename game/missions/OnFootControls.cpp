#include "game/missions/OnFootControls.h"

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "game/missions/ExitCarScript.h"
#include "game/missions/PlayerSitInCar.h"

namespace game {

void OnFootControls::ExitCarClicked() {
  if (auto* exitCar = FindObjectOfType<ExitCarScript>())
    exitCar->ExitCarClicked();
  else
    engine::Log::Info("no on-foot level is running; Exit Car skipped");
}

void OnFootControls::EnterButtonClicked() {
  // Only the walker who is out has an active reach.
  if (auto* sit = FindObjectOfType<PlayerSitInCar>())
    sit->EnterButtonClicked();
  else
    engine::Log::Info("nobody is on foot; Enter Car skipped");
}

void OnFootControls::describe(engine::Kind<OnFootControls>& k) {
  k.op("ExitCarClicked", &OnFootControls::ExitCarClicked).op("EnterButtonClicked", &OnFootControls::EnterButtonClicked);
}

}  // namespace game
