#include "game/progress/LevelManagerScript.h"

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "game/progress/StoredChoices.h"

namespace game {

void LevelManagerScript::Start() {
  currentMode = stored::mode(store());
  // The caption shows the level as the player chose it, without the time-trial offset.
  const int level = stored::level(store(), currentMode);
  LevelText->text = "Mission " + std::to_string(level);
  leveltextinGp->text = ": " + std::to_string(level);
}

void LevelManagerScript::describe(engine::Kind<LevelManagerScript>& k) {
  k.field("LevelText", &LevelManagerScript::LevelText)
      .field("leveltextinGp", &LevelManagerScript::leveltextinGp)
      .state("currentMode", &LevelManagerScript::currentMode);
}

}  // namespace game
