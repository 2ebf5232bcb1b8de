#include <gtest/gtest.h>

#include <limits>

#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "engine/UILayout.h"
#include "engine/World.h"
#include "game/ads/AdMediationManager.h"
#include "game/progress/GameplayScript.h"
#include "tests/game/GamePlayFixture.h"

namespace {

using game::GameplayScript;

TEST(ToMinuteSeconds, FormatsWholeSecondsTruncatedTowardZero) {
  struct Case {
    float time;
    const char* text;
  } cases[] = {
      {65.7f, "1 : 05"},    // seconds below ten get a leading zero
      {600.0f, "10 : 00"},  // whole minutes
      {125.9f, "2 : 05"},   // fractions are cut, not rounded
      {59.99f, "0 : 59"},  {0.4f, "0 : 00"},
      {-0.5f, "0 : 00"},  // truncation toward zero keeps a just-expired clock at zero
  };
  for (const auto& c : cases) EXPECT_EQ(GameplayScript::ToMinuteSeconds(c.time), c.text) << c.time;
}

TEST_F(GamePlayFixture, RewardedReviveIsNotRequestedAfterTheLevelEnded) {
  load();
  auto& ads = world.createObject("Ads").AddComponent<game::AdMediationManager>();
  (void)ads;
  const auto mark = engine::Log::written();
  GameplayScript::isGameComplete = true;
  controller().ShowRewardedAd();
  EXPECT_FALSE(logged(mark, "rewarded video requested"));
  // The same call with only the flag changed must now go through, which shows that the flag, and
  // not a missing ad object, held back the first request.
  GameplayScript::isGameComplete = false;
  controller().ShowRewardedAd();
  EXPECT_TRUE(logged(mark, "rewarded video requested: GamePlay"));
}

TEST_F(GamePlayFixture, ADelayedStepWithAMissingObjectIsReportedAndTheGameGoesOn) {
  load();
  world.Destroy(*world.findPath("Canvas/HUD/PleaseWait"));
  world.frame(1.0 / 60);
  const auto failuresBefore = world.failures();
  const auto mark = engine::Log::written();
  controller().Invoke("PleaseWaitImageCall", 0);
  world.frame(1.0 / 60);
  EXPECT_EQ(world.failures(), failuresBefore + 1);
  EXPECT_TRUE(
      logged(mark, "scene GamePlay, object GameController, component GameplayScript, callback PleaseWaitImageCall"));
  world.frame(1.0 / 60);
  EXPECT_EQ(world.failures(), failuresBefore + 1);
  EXPECT_EQ(world.sceneName(), "GamePlay");
}

TEST_F(GamePlayFixture, ModeKeysAreIndependent) {
  // Level 3 is also the highest one unlocked in mode 2, so finishing it must raise totalLevels2
  // from 3 to 4 and leave the other modes' counts alone.
  world.store().SetInt("SelectedMode", 2);
  world.store().SetInt("CurrentLevel2", 3);
  world.store().SetInt("totalLevels2", 3);
  world.store().SetInt("totalLevels1", 2);
  load();
  controller().GameCompleteDialogMethod();
  EXPECT_EQ(world.store().GetInt("totalLevels2"), 4);
  EXPECT_EQ(world.store().GetInt("totalLevels1"), 2);
  EXPECT_FALSE(world.store().HasKey("totalLevels3"));
  EXPECT_EQ(world.store().GetInt("UserCash"), 300);
}

TEST_F(GamePlayFixture, UnknownSceneIsRefusedAndTheCurrentSceneStays) {
  load();
  const auto mark = engine::Log::written();
  EXPECT_FALSE(world.LoadScene("NoSuchScene"));
  // A frame passes before the name is read, so a scene change put off until the next frame would
  // show up too.
  world.frame(1.0 / 60);
  EXPECT_EQ(world.sceneName(), "GamePlay");
  EXPECT_TRUE(logged(mark, "\"NoSuchScene\" is not in the build catalogue"));
}

}  // namespace

namespace {

// A hand-edited or older settings file: each bad value falls back to its default with one
// warning naming the key, and the level is set up in full (nothing throws half-way).
TEST_F(GamePlayFixture, StoredValuesOutOfRangeFallBackToTheirDefaults) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    int mode;  // "SelectedMode" as stored
    const char* key;
    int value;
    int level;  // the objective group (or arcade track) then active, from 1
    const char* caption;
  } cases[] = {
      {1, "SelectedBus", 5, 1, "Mission 1"},
      {1, "SelectedBus", kMin, 1, "Mission 1"},  // no bus - 1 on the way
      {1, "CurrentLevel1", 11, 1, "Mission 1"},
      {1, "CurrentLevel1", kMin, 1, "Mission 1"},  // no level - 1 either
      {2, "CurrentLevel2", kMax, 6, "Mission 1"},  // nor level + 5
      {3, "CurrentLevel3", 21, 1, "Mission 1"},
      {7, "SelectedMode", 7, 1, "Mission 1"},  // played as mode 1, with mode 1's keys
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.value));
    world.store().DeleteAll();
    world.store().SetInt("SelectedMode", c.mode);
    world.store().SetInt(c.key, c.value);
    GameplayScript::isGameComplete = true;  // left over from the last run
    const auto mark = engine::Log::written();
    load();
    for (int i = 0; i < 5; ++i) world.frame(kDt);
    EXPECT_EQ(world.failures(), 0u);
    engine::SceneObject& groups =
        c.mode == 3 ? *controller().levelTracksParentHurdlesMode : *controller().levelobjectives;
    EXPECT_TRUE(groups.transform().child(static_cast<std::size_t>(c.level - 1)).gameObject().activeSelf());
    EXPECT_TRUE(world.findPath("Cars/Bus1")->activeSelf());
    EXPECT_EQ(GameplayScript::SelectedVehicleCar.get(), world.findPath("Cars/Bus1"));
    EXPECT_FALSE(world.findPath("Canvas/HUD/PleaseWait")->activeSelf());
    EXPECT_FALSE(world.findPath("Canvas/HUD/Racing Controls")->activeSelf());
    EXPECT_FALSE(GameplayScript::isGameComplete);
    EXPECT_EQ(world.findPath("Canvas/HUD/MissionCaption")->GetComponent<engine::Text>()->text, c.caption);
    std::size_t warnings = 0;
    for (const auto& l : engine::Log::since(mark))
      if (l.level == engine::LogLevel::Warning && l.text.find(std::string("\"") + c.key + "\"") != std::string::npos)
        ++warnings;
    EXPECT_EQ(warnings, 1u);
    EXPECT_EQ(world.store().GetInt(c.key), c.value) << "the stored value is left for the player to mend";
  }
}

TEST_F(GamePlayFixture, AControlSchemeOutOfRangeShowsTheButtons) {
  world.store().SetInt("Controls", 9);
  load();
  controller().ShowGameButtons();
  EXPECT_TRUE(world.findPath("Canvas/HUD/Racing Controls")->activeSelf());
  // The fallback scheme is recognised by its buttons: the first two are shown and the third stays
  // hidden.
  const auto& buttons = controller().GameButtons;
  EXPECT_TRUE(buttons[0]->activeSelf());
  EXPECT_TRUE(buttons[1]->activeSelf());
  EXPECT_FALSE(buttons[2]->activeSelf());
  EXPECT_TRUE(logged("\"Controls\" holds 9"));
}

}  // namespace

namespace {

TEST_F(GamePlayFixture, TheTimeLeftIsLabelledAndSitsBesideItsLabel) {
  world.store().SetInt("SelectedMode", 2);
  world.store().SetInt("RemainingTime", 42);
  load();
  controller().GameCompleteDialogMethod();
  // The rectangles start at zero, so a label missing from the layout keeps width 0 and stops the
  // test at the assertion below instead of passing on empty numbers.
  engine::ui::Rect value{}, label{}, dialog{};
  for (const auto& e : engine::ui::layout(world, world.screenSize)) {
    if (e.object->path() == "Canvas/HUD/GameCompleteDialog/TimeBonus") value = e.rect;
    // Matched by bare name, unlike the other two: if several laid-out objects had this name, the
    // last one would win.
    if (e.object->name == "TimeBonusLabel") label = e.rect;
    if (e.object->path() == "Canvas/HUD/GameCompleteDialog") dialog = e.rect;
  }
  ASSERT_GT(label.w, 0);
  EXPECT_LE(label.x + label.w, value.x + 1) << "the label stands left of the value";
  EXPECT_NEAR(label.y, value.y, 1) << "on the same line";
  EXPECT_GE(label.x, dialog.x) << "inside the dialog";
}

}  // namespace
