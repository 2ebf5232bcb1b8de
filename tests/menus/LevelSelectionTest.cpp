#include <vector>

#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "game/menus/LevelSelectionScript.h"
#include "game/progress/StoredChoices.h"
#include "tests/menus/MenuFixture.h"

namespace {

class LevelSelection : public MenuFixture {
 protected:
  // Modes 1 and 2 share one group of buttons, and mode 3 has its own.
  std::string group(int mode) const {
    return mode == 3 ? "Canvas/ScrollViewLastMode/Levels/" : "Canvas/ScrollViewFirst2modes/Levels/";
  }
  // Indexes count from 0 but names from 1, so index 5 is the button Level6.
  std::string button(int mode, int index) const { return group(mode) + "Level" + std::to_string(index + 1); }
  // Which buttons of the visible group are shown, and which of those still carry their lock.
  void expectScreen(int mode, int count, const std::vector<int>& shown, const std::vector<int>& unlocked) {
    for (int i = 0; i < count; ++i) {
      const bool wantShown = std::find(shown.begin(), shown.end(), i) != shown.end();
      EXPECT_EQ(active(button(mode, i)), wantShown) << "mode " << mode << " button " << i;
      // A hidden button's lock cannot be seen, so its state is not checked.
      if (!wantShown) continue;
      const bool wantOpen = std::find(unlocked.begin(), unlocked.end(), i) != unlocked.end();
      EXPECT_EQ(active(button(mode, i) + "/Lock"), !wantOpen) << "mode " << mode << " lock of button " << i;
    }
  }
};

// A level won once carries its "done" mark from then on, in its own mode only.
TEST_F(LevelSelection, WonLevelsAreMarkedDone) {
  struct Case {
    int mode;
    std::vector<int> won;   // levels completed, 1-based
    std::vector<int> done;  // buttons of the visible group that show the mark
  } cases[] = {
      {1, {}, {}},            // a fresh install
      {1, {1, 3}, {0, 2}},    // in any order, gaps and all
      {2, {2}, {6}},          // mode 2's level 2 is the group's seventh button
      {3, {1, 20}, {0, 19}},  // the arcade's own group, to its last track
  };
  for (const Case& c : cases) {
    store().DeleteAll();
    store().SetInt("SelectedMode", c.mode);
    store().SetInt("totalLevels" + std::to_string(c.mode), 5);
    for (int level : c.won) game::stored::markDone(store(), c.mode, level);
    // Another mode's wins do not show here.
    game::stored::markDone(store(), c.mode == 1 ? 2 : 1, 4);
    load("LevelSelection");
    const int count = c.mode == 3 ? 20 : 10;
    for (int i = 0; i < count; ++i) {
      const bool want = std::find(c.done.begin(), c.done.end(), i) != c.done.end();
      EXPECT_EQ(active(button(c.mode, i) + "/Done"), want) << "mode " << c.mode << " button " << i;
    }
  }
}

TEST_F(LevelSelection, UnlockedLevelsOfTheStoredModeLoseTheirLocks) {
  struct Case {
    int mode;
    int total;  // -1: never stored
    std::vector<int> shown, unlocked;
  } cases[] = {
      {1, -1, {0, 1, 2, 3, 4}, {0}},  // first run: only level 1
      {1, 3, {0, 1, 2, 3, 4}, {0, 1, 2}},
      {2, 5, {5, 6, 7, 8, 9}, {5, 6, 7, 8, 9}},  // mode 2 sits after mode 1's buttons
      {2, 2, {5, 6, 7, 8, 9}, {5, 6}},
      {3, 4, {}, {0, 1, 2, 3}},                   // its own group, all twenty shown
      {1, 30, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},  // a store edited by hand claims too much
      {2, 0, {5, 6, 7, 8, 9}, {}},
  };
  for (const Case& c : cases) {
    store().DeleteAll();
    store().SetInt("SelectedMode", c.mode);
    // For -1 the key is left out entirely, which differs from storing 0: a missing count becomes
    // 1, while a stored 0 stays 0 and opens no level.
    if (c.total >= 0) store().SetInt("totalLevels" + std::to_string(c.mode), c.total);
    load("LevelSelection");
    EXPECT_EQ(active("Canvas/ScrollViewLastMode"), c.mode == 3);
    EXPECT_EQ(active("Canvas/ScrollViewFirst2modes"), c.mode != 3);
    std::vector<int> shown = c.shown;
    // The row leaves its list empty, and all twenty indexes of mode 3 are filled in here.
    if (c.mode == 3)
      for (int i = 0; i < 20; ++i) shown.push_back(i);
    // For modes 1 and 2 all ten shared buttons are checked, so the five of the other mode must be
    // hidden.
    expectScreen(c.mode, c.mode == 3 ? 20 : 10, shown, c.unlocked);
    const int total = c.total < 0 ? 1 : c.total;
    EXPECT_EQ(store().GetInt("totalLevels" + std::to_string(c.mode)), total);
    // Loading also makes the highest unlocked level the current one, without limiting it to the
    // buttons that exist: a stored 30 stays 30 although only five locks can open.
    EXPECT_EQ(store().GetInt("CurrentLevel" + std::to_string(c.mode)), total);
    EXPECT_FALSE(active("Canvas/Loading"));
    EXPECT_EQ(world.failures(), 0u);
  }
}

TEST_F(LevelSelection, AModeOutsideTheGameIsPlayedAsModeOne) {
  store().SetInt("SelectedMode", 9);
  store().SetInt("totalLevels1", 2);
  load("LevelSelection");
  expectScreen(1, 10, {0, 1, 2, 3, 4}, {0, 1});
  EXPECT_TRUE(logged("\"SelectedMode\" holds 9"));
  // The fallback uses the keys of mode 1 and must not create any for mode 9.
  EXPECT_FALSE(store().HasKey("totalLevels9"));
  EXPECT_EQ(store().GetInt("CurrentLevel1"), 2);
  EXPECT_EQ(store().GetInt("SelectedMode"), 9) << "the stored value is left as it was";
}

TEST_F(LevelSelection, ThePressedButtonsOwnLockDecides) {
  store().SetInt("SelectedMode", 2);
  store().SetInt("totalLevels2", 2);
  load("LevelSelection");
  // Sounds started during loading are dropped, so that the count below covers this press alone.
  world.audio().started.clear();
  press(button(2, 7) + "/Lock");  // level 3 of mode 2 is locked; its overlay takes the press
  EXPECT_EQ(started("click"), 1u);
  EXPECT_FALSE(active("Canvas/Loading"));
  // The 2 comes from loading the screen. The locked level 3 must not replace it.
  EXPECT_EQ(store().GetInt("CurrentLevel2"), 2);

  // The argument does not unlock anything: a locked button bound to level 1 stays locked.
  world.currentSelected.reset(world.findPath(button(2, 8)));
  only<game::LevelSelectionScript>().LevelButtonClicked(0);
  EXPECT_FALSE(active("Canvas/Loading"));

  press(button(2, 6));
  EXPECT_EQ(store().GetInt("CurrentLevel2"), 2);
  EXPECT_TRUE(active("Canvas/Loading"));
  EXPECT_FALSE(active("Canvas/Loading/Next"));
}

TEST_F(LevelSelection, TheBarFillsOnAClockThenNextOpensTheGarage) {
  store().SetInt("SelectedMode", 1);
  load("LevelSelection");
  press(button(1, 0));
  auto& bar = *world.findPath("Canvas/Loading/Bar")->GetComponent<engine::Image>();
  // Half the bar in 50 frames means about 100 for the whole, and the tolerance of 0.02 allows for
  // some two frames either way.
  frames(50);
  EXPECT_NEAR(bar.fillAmount, 0.5f, 0.02f);
  EXPECT_FALSE(active("Canvas/Loading/Next"));
  world.time().timeScale = 0;  // the bar waits in game time
  // If the bar ran on real time, these frames would add about 0.3.
  frames(30);
  EXPECT_NEAR(bar.fillAmount, 0.5f, 0.02f);
  world.time().timeScale = 1;
  // Together with the first 50 this makes 110 frames of running time, a little more than the bar
  // needs.
  frames(60);
  EXPECT_TRUE(active("Canvas/Loading/Next"));
  // The last step may carry the fill past 1, so an exact value is not expected.
  EXPECT_GE(bar.fillAmount, 1.0f);
  EXPECT_EQ(world.sceneName(), "LevelSelection") << "the garage loads only on next";
  press("Canvas/Loading/Next");
  frames(2);
  EXPECT_EQ(world.sceneName(), "BusSelection");
}

TEST_F(LevelSelection, ThePlainListStoresTheLevelAndOpensTheEnvironments) {
  load("ModeSelection");
  engine::SceneLoader loader(world);
  // The list is added to a world that is already running, and its button passes 3, an index
  // counted from 0.
  world.adopt(loader.loadSceneText(R"({"objects": [
    {"name": "List", "components": [{"kind": "LevelSelectionScriptScroll"}]},
    {"name": "Loading", "components": [{"kind": "Image"}]},
    {"name": "Level4", "components": [{"kind": "Button", "onClick": [{"call": "List:LevelSelectionScriptScroll.LevelButtonClicked", "arg": 3}]}]}
  ]})",
                                   "plain-list.json"));
  // The picture is switched off first, so that finding it on later proves the press did it.
  world.findPath("Loading")->GetComponent<engine::Image>()->setEnabled(false);
  frames();
  world.audio().started.clear();
  press("Level4");
  // Index 3 is stored as level 4, under a key that carries no mode number.
  EXPECT_EQ(store().GetInt("CurrentLevel"), 4);
  EXPECT_EQ(started("click"), 1u);
  EXPECT_TRUE(world.findPath("Loading")->GetComponent<engine::Image>()->enabled());
  frames();
  EXPECT_EQ(world.sceneName(), "Environment Selection");
  EXPECT_EQ(world.failures(), 0u);
}

}  // namespace
