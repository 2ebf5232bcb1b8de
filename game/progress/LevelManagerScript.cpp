#include "game/progress/LevelManagerScript.h"

#include "engine/SettingsStore.h"

namespace game {

void LevelManagerScript::Start() {
  currentMode = store().GetInt("SelectedMode");
  // The caption shows the level as the player chose it, without the time-trial offset.
  const int level = store().GetInt("CurrentLevel" + std::to_string(currentMode), 1);
  LevelText->text = "Mission " + std::to_string(level);
  leveltextinGp->text = ": " + std::to_string(level);
}

void LevelManagerScript::describe(engine::Kind<LevelManagerScript>& k) {
  k.field("LevelText", &LevelManagerScript::LevelText)
      .field("leveltextinGp", &LevelManagerScript::leveltextinGp)
      .state("currentMode", &LevelManagerScript::currentMode);
}

}  // namespace game
