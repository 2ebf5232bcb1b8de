#include <gtest/gtest.h>

#include "tests/game/GamePlayFixture.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "game/ads/AdMediationManager.h"
#include "game/progress/GameplayScript.h"

namespace {

using game::GameplayScript;

TEST(ToMinuteSeconds, FormatsWholeSecondsTruncatedTowardZero) {
  struct Case {
    float time;
    const char* text;
  } cases[] = {
      {65.7f, "1 : 05"},   // seconds below ten get a leading zero
      {600.0f, "10 : 00"}, // whole minutes
      {125.9f, "2 : 05"},  // fractions are cut, not rounded
      {59.99f, "0 : 59"},
      {0.4f, "0 : 00"},
      {-0.5f, "0 : 00"},   // truncation toward zero keeps a just-expired clock at zero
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
  EXPECT_TRUE(logged(mark, "scene GamePlay, object GameController, component GameplayScript, callback PleaseWaitImageCall"));
  world.frame(1.0 / 60);
  EXPECT_EQ(world.failures(), failuresBefore + 1);
  EXPECT_EQ(world.sceneName(), "GamePlay");
}

TEST_F(GamePlayFixture, ModeKeysAreIndependent) {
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
  world.frame(1.0 / 60);
  EXPECT_EQ(world.sceneName(), "GamePlay");
  EXPECT_TRUE(logged(mark, "\"NoSuchScene\" is not in the build catalogue"));
}

}  // namespace
