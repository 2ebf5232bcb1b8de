#include "game/menus/ModeSelectionScript.h"

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "game/progress/ClickSound.h"

namespace game {

void ModeSelectionScript::choose(int mode) {
  // Stored before the load is requested, so the level list cannot open with the previous choice.
  store().SetInt("SelectedMode", mode);
  world().LoadScene("LevelSelection");
  playClickSound(*this);
}

void ModeSelectionScript::FreeModeClicked() { choose(1); }
void ModeSelectionScript::TimeTrialModeClicked() { choose(2); }
void ModeSelectionScript::ArcadeModeClicked() { choose(3); }

void ModeSelectionScript::backbuttonclicked() {
  playClickSound(*this);
  world().LoadScene("MainMenu");
}

void ModeSelectionScript::describe(engine::Kind<ModeSelectionScript>& k) {
  using M = ModeSelectionScript;
  k.op("FreeModeClicked", &M::FreeModeClicked)
      .op("TimeTrialModeClicked", &M::TimeTrialModeClicked)
      .op("ArcadeModeClicked", &M::ArcadeModeClicked)
      .op("backbuttonclicked", &M::backbuttonclicked);
}

}  // namespace game
