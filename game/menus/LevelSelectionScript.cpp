#include "game/menus/LevelSelectionScript.h"

#include <algorithm>

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "game/ads/AdRequests.h"
#include "game/menus/MenuSupport.h"
#include "game/progress/ClickSound.h"
#include "game/progress/StoredChoices.h"

namespace game {

using engine::Log;

namespace {
// Mode 2's buttons follow mode 1's five in the shared group.
constexpr int kModeTwoFirst = 5;
// Caps mode 2 at the buttons with index 5 to 9, however many levels the store claims.
constexpr int kModeTwoLast = 9;
}  // namespace

void LevelSelectionScript::Start() {
  loading->SetActive(false);
  currentMode = stored::mode(store());
  // The group is looked up by name among active objects: the visible scroll view decides
  // which one is found.
  const bool arcade = currentMode == 3;
  ScrollViewFirst2modes->SetActive(!arcade);
  ScrollViewLastMode->SetActive(arcade);
  world().time().timeScale = 1;
  NextButtonTextCalled->SetActive(false);

  const std::string mode = std::to_string(currentMode);
  totalLevels = store().GetInt("totalLevels" + mode, 1);
  store().SetInt("totalLevels" + mode, totalLevels);
  selectedLevel = totalLevels - 1;
  store().SetInt("CurrentLevel" + mode, totalLevels);
  Log::Info("level selection: mode " + mode + ", " + std::to_string(totalLevels) + " levels unlocked");

  engine::SceneObject& group = engine::need(Find("Levels"), "the object named \"Levels\"");
  levels.clear();
  for (engine::Transform* child : group.transform().children()) levels.emplace_back(&child->gameObject());
  locks.assign(levels.size(), engine::ObjectRef{});

  auto takeLocks = [this] {
    for (std::size_t i = 0; i < levels.size(); ++i) locks[i] = &levels[i]->transform().child(0).gameObject();
  };
  const int count = static_cast<int>(levels.size());
  switch (currentMode) {
    case 1:
      takeLocks();
      for (int i = kModeTwoFirst; i < count; ++i) levels[static_cast<std::size_t>(i)]->SetActive(false);
      unlock(0, totalLevels - 1, false);
      break;
    case 2:
      for (int i = 0; i < std::min(kModeTwoFirst, count); ++i) levels[static_cast<std::size_t>(i)]->SetActive(false);
      for (int i = kModeTwoFirst; i < count; ++i) levels[static_cast<std::size_t>(i)]->SetActive(true);
      takeLocks();
      unlock(kModeTwoFirst, std::min(kModeTwoFirst - 1 + totalLevels, kModeTwoLast), true);
      break;
    case 3:
      takeLocks();
      unlock(0, totalLevels - 1, false);
      break;
    default:
      Log::Info("level selection: mode " + mode + " is not a game mode; locks stay as they are");
      break;
  }
  showDone();
}

void LevelSelectionScript::showDone() {
  if (currentMode < 1 || currentMode > 3) return;
  // Mode 2's buttons are the second five of the shared group.
  const int first = currentMode == 2 ? kModeTwoFirst : 0;
  for (std::size_t i = static_cast<std::size_t>(first); i < levels.size(); ++i) {
    engine::Transform* mark = levels[i]->transform().find("Done");
    if (mark == nullptr) continue;
    const int level = static_cast<int>(i) - first + 1;
    mark->gameObject().SetActive(stored::done(store(), currentMode, level));
  }
}

void LevelSelectionScript::unlock(int from, int to, bool logNames) {
  // A store edited by hand may claim more levels than there are buttons.
  to = std::min(to, static_cast<int>(locks.size()) - 1);
  // With no buttons at all, to has become -1 and the loop does not run.
  for (int i = from; i <= to; ++i) {
    engine::SceneObject& lock = *engine::at(locks, i, "locks");
    lock.SetActive(false);
    if (logNames) Log::Info("unlocked " + lock.name + " of " + levels[static_cast<std::size_t>(i)]->name);
  }
}

// The argument counts from 0 and the stored level from 1, so argument 2 stores level 3. Every
// refusal returns before the store is written, which leaves the earlier choice in place.
void LevelSelectionScript::LevelButtonClicked(int level) {
  playClickSound(*this);
  currentMode = stored::mode(store());
  // The pressed button's own overlay decides, whatever the argument says.
  engine::SceneObject* button = menus::pressedControl(world());
  if (button == nullptr || button->transform().childCount() == 0) {
    Log::Warning("level " + std::to_string(level + 1) + " chosen without a pressed level button; ignored");
    return;
  }
  // An overlay that is still active means Start did not unlock this level.
  if (button->transform().child(0).gameObject().activeSelf()) {
    Log::Info("level " + std::to_string(level + 1) + " is locked");
    return;
  }
  store().SetInt("CurrentLevel" + std::to_string(currentMode), level + 1);
  loading->SetActive(true);
  if (world().platform().isMobile()) ads::showNativeAd();
  StartCoroutine(LoadYourAsyncScene());
}

// Fills the bar only; its callback reveals the next control, and the scene changes in LevelLoad.
engine::Routine LevelSelectionScript::LoadYourAsyncScene() {
  return menus::fillLoadingBar(loading, [this] { NextAButtonActive(); });
}

void LevelSelectionScript::NextAButtonActive() { NextButtonTextCalled->SetActive(true); }

void LevelSelectionScript::LevelLoad() {
  // Removes the native ad shown when the level was accepted.
  if (world().platform().isMobile()) ads::hideNativeAd();
  world().LoadSceneAsync("BusSelection");
}

void LevelSelectionScript::BackButtonClicked() {
  playClickSound(*this);
  world().LoadScene("ModeSelection");
}

void LevelSelectionScript::SelectButtonClicked() { playClickSound(*this); }

void LevelSelectionScript::Back() { Log::Info("level selection: back"); }

void LevelSelectionScript::describe(engine::Kind<LevelSelectionScript>& k) {
  using L = LevelSelectionScript;
  k.state("levels", &L::levels)
      .state("locks", &L::locks)
      .state("selectedLevel", &L::selectedLevel)
      .field("levelLoadDialog", &L::levelLoadDialog)
      .field("levelbackground", &L::levelbackground)
      .field("ScrollViewFirst2modes", &L::ScrollViewFirst2modes)
      .field("ScrollViewLastMode", &L::ScrollViewLastMode)
      .field("loading", &L::loading)
      .state("totalLevels", &L::totalLevels)
      .state("currentMode", &L::currentMode)
      .field("NextButtonTextCalled", &L::NextButtonTextCalled)
      .op("LevelButtonClicked", &L::LevelButtonClicked)
      .op("LevelLoad", &L::LevelLoad)
      .op("BackButtonClicked", &L::BackButtonClicked)
      .op("SelectButtonClicked", &L::SelectButtonClicked)
      .op("Back", &L::Back);
}

}  // namespace game
