#include "game/menus/LevelSelectionScriptScroll.h"

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "game/progress/ClickSound.h"

namespace game {

void LevelSelectionScriptScroll::Start() {
  world().time().timeScale = 1;
  engine::Log::Info("plain level list: " + std::to_string(store().GetInt("totalLevels", 1)) + " levels");
}

void LevelSelectionScriptScroll::LevelButtonClicked(int level) {
  playClickSound(*this);
  // Turns the zero-based argument into a level counted from 1. The key has no mode number, so it
  // is separate from the per-mode "CurrentLevel1" and its like.
  store().SetInt("CurrentLevel", level + 1);
  // Only the Image is switched on, so the object must already be findable by this name.
  engine::SceneObject& cover = engine::need(Find("Loading"), "the object named \"Loading\"");
  engine::need(cover.GetComponent<engine::Image>(), "an Image on " + cover.path()).setEnabled(true);
  world().LoadScene("Environment Selection");
}

void LevelSelectionScriptScroll::BackButtonClicked() {
  playClickSound(*this);
  world().LoadScene("MainMenu");
}

void LevelSelectionScriptScroll::describe(engine::Kind<LevelSelectionScriptScroll>& k) {
  k.op("LevelButtonClicked", &LevelSelectionScriptScroll::LevelButtonClicked)
      .op("BackButtonClicked", &LevelSelectionScriptScroll::BackButtonClicked);
}

}  // namespace game
