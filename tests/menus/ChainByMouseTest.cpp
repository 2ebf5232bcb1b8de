/*
 * Plays the menus with pointer events aimed at screen positions, once from the main menu to the
 * level and once back out of the screens in a table. Each click() lays out the current screen
 * afresh, finds the topmost object at the control's centre and sends the events there, then checks
 * that the intended control took them. Choices travel from scene to scene in the store, which is
 * where the first test looks for them at its end.
 */
#include "engine/UILayout.h"
#include "game/menus/MenuSupport.h"
#include "tests/menus/MenuFixture.h"

namespace {

// The menus as the windowed game offers them: a click lands on whatever is drawn topmost at
// the centre of a control, so a control hidden behind another cannot be reached.
class ChainByMouse : public MenuFixture {
 protected:
  void click(const std::string& path) {
    engine::SceneObject* want = world.findPath(path);
    ASSERT_NE(want, nullptr) << path;
    // element points into this list, so the list has to stay alive until the events have been
    // queued.
    const auto layout = engine::ui::layout(world, world.screenSize);
    const engine::ui::Element* element = nullptr;
    for (const auto& e : layout)
      if (e.object == want) element = &e;
    ASSERT_NE(element, nullptr) << path << " is not drawn";
    const engine::ui::Rect screen{0, 0, world.screenSize.x, world.screenSize.y};
    ASSERT_TRUE(screen.contains(element->rect.center())) << path << " is off the screen";
    engine::SceneObject* hit = engine::ui::hitTest(layout, element->rect.center());
    ASSERT_NE(hit, nullptr) << path;
    for (auto type : {engine::PointerEvent::Down, engine::PointerEvent::Up, engine::PointerEvent::Click})
      world.queuePointer({type, hit, element->rect.center(), {0, 0}});
    world.frame(kDt);
    // The object hit may be a part drawn over the control, like the off mark on the music switch,
    // so pressedControl() is compared and not the hit object itself. It is asked only when
    // something is selected.
    EXPECT_EQ(world.currentSelected.get() ? game::menus::pressedControl(world) : nullptr, want)
        << path << ": the click landed on " << hit->path();
  }
  // The cast cuts off a fraction of a frame, and the extra frame makes sure the full time has
  // passed.
  void seconds(double s) { frames(static_cast<int>(s / kDt) + 1); }
};

TEST_F(ChainByMouse, APlayerReachesTheLevelWithTheChosenModeLevelAndBus) {
  // This is exactly the price of bus 2, so the purchase below must leave 0.
  store().SetInt("UserCash", 1000);
  load("MainMenu");
  click("Canvas/MainMenuButtons/Settings");
  seconds(0.5);
  click("Canvas/MainMenuButtons/SettingBar/MusicToggle");
  EXPECT_EQ(store().GetInt("Music"), 1);
  click("Canvas/MainMenuButtons/SettingBar/MusicToggle");  // the off mark now covers the switch
  EXPECT_EQ(store().GetInt("Music"), 0);
  click("Canvas/MainMenuButtons/Play");
  frames();
  ASSERT_EQ(world.sceneName(), "ModeSelection");
  click("Canvas/TimeTrial");
  frames();
  ASSERT_EQ(world.sceneName(), "LevelSelection");
  // The two modes share one row of buttons, and Level6 is the first one of mode 2. That is why
  // CurrentLevel2 is expected to be 1 and not 6.
  click("Canvas/ScrollViewFirst2modes/Levels/Level6");
  // The next button appears only when the loading bar is full, so a click any earlier would find
  // nothing drawn.
  seconds(2);
  click("Canvas/Loading/Next");
  frames();
  ASSERT_EQ(world.sceneName(), "BusSelection");
  click("Canvas/Right");
  click("Canvas/Buy");
  click("Canvas/BuyDialog/Panel/Yes");
  click("Canvas/Select");
  seconds(2);
  click("Canvas/Loading/Next");
  frames();
  ASSERT_EQ(world.sceneName(), "GamePlay");
  EXPECT_EQ(store().GetInt("SelectedMode"), 2);
  EXPECT_EQ(store().GetInt("CurrentLevel2"), 1);
  EXPECT_EQ(store().GetInt("SelectedBus"), 2);
  EXPECT_EQ(store().GetInt("UserCash"), 0);
}

TEST_F(ChainByMouse, EveryScreenHasAWayBack) {
  struct Case {
    const char* scene;
    const char* back;
    const char* to;
  } cases[] = {
      {"ModeSelection", "Canvas/Back", "MainMenu"},
      {"LevelSelection", "Canvas/Back", "ModeSelection"},
      {"BusSelection", "Canvas/Back", "LevelSelection"},
      {"Environment Selection", "Canvas/Back", "MainMenu"},
  };
  store().SetInt("SelectedMode", 3);
  for (const Case& c : cases) {
    load(c.scene);
    click(c.back);
    frames();
    EXPECT_EQ(world.sceneName(), c.to) << c.scene;
  }
  load("MainMenu");
  click("Canvas/MainMenuButtons/Quit");
  seconds(2);  // the ad manager's loading cover comes and goes before the dialog can be used
  click("Canvas/ExitDialog/Panel/No");
  EXPECT_FALSE(active("Canvas/ExitDialog"));
  click("Canvas/MainMenuButtons/RateUs");
  click("Canvas/RateUsDialog/Panel/Later");
  click("Canvas/MainMenuButtons/MoreApps");
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix. An address further along in the link would give npos.
  EXPECT_EQ(world.platform().lastLink().rfind("https://", 0), 0u);
}

}  // namespace
