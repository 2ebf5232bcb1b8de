#include "game/progress/GameCompleteScript.h"

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "game/progress/ClickSound.h"
#include "game/progress/GameConstant.h"
#include "game/progress/StoredChoices.h"

namespace game {

namespace {
// The last level from which Next goes on to another level, by mode; after it the player
// chooses a mode again.
int lastLevelWithNext(int mode) {
  switch (mode) {
    case 1:
    case 2:
      return 4;
    case 3:
      return 19;
    default:
      return -1;
  }
}
}  // namespace

void GameCompleteScript::NextButtonClicked() {
  playClickSound(*this);
  hideNativeAdOnMobile(*this);
  world().time().timeScale = 1;
  const int mode = stored::mode(store());
  const std::string key = stored::levelKey(mode);
  currentLevel = stored::level(store(), mode);
  // The new level is stored before the scene is chosen, so it is kept on both routes. In mode 1,
  // level 4 stores 5 and loads GamePlay, while level 5 stores 6 and loads ModeSelection.
  store().SetInt(key, currentLevel + 1);
  engine::Log::Info("next level " + std::to_string(currentLevel + 1));
  const int last = lastLevelWithNext(mode);
  if (last < 0) return;
  world().LoadSceneAsync(currentLevel <= last ? "GamePlay" : "ModeSelection");
}

void GameCompleteScript::RestartButtonClicked() {
  world().time().timeScale = 1;
  hideNativeAdOnMobile(*this);
  playClickSound(*this);
  world().LoadScene("GamePlay");
}

void GameCompleteScript::HomeButtonClicked() {
  playClickSound(*this);
  hideNativeAdOnMobile(*this);
  world().time().timeScale = 1;
  world().LoadScene("MainMenu");
}

void GameCompleteScript::LikeButtonClicked() {
  // Stored before the link opens: the press itself counts as a rating, whatever the player does on
  // the store page.
  store().SetInt("AlreadyRated", 1);
  hideNativeAdOnMobile(*this);
  playClickSound(*this);
  world().platform().OpenURL(GameConstant::rateUsLink);
}

void GameCompleteScript::describe(engine::Kind<GameCompleteScript>& k) {
  using G = GameCompleteScript;
  k.state("currentLevel", &G::currentLevel)
      .op("NextButtonClicked", &G::NextButtonClicked)
      .op("RestartButtonClicked", &G::RestartButtonClicked)
      .op("HomeButtonClicked", &G::HomeButtonClicked)
      .op("LikeButtonClicked", &G::LikeButtonClicked);
}

void GameFailScript::RestartButtonClicked() {
  hideNativeAdOnMobile(*this);
  world().time().timeScale = 1;
  playClickSound(*this);
  // Reloads the running scene by its index, where the win dialog's restart names GamePlay.
  world().LoadScene(world().sceneIndex());
}

void GameFailScript::HomeButtonClicked() {
  hideNativeAdOnMobile(*this);
  playClickSound(*this);
  world().time().timeScale = 1;
  world().LoadScene("MainMenu");
}

void GameFailScript::describe(engine::Kind<GameFailScript>& k) {
  k.op("RestartButtonClicked", &GameFailScript::RestartButtonClicked)
      .op("HomeButtonClicked", &GameFailScript::HomeButtonClicked);
}

}  // namespace game
