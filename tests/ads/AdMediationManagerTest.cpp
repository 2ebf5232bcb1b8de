/*
 * Drives the ad manager through scene loads, button clicks and rewarded videos, and checks what
 * the player gets: the loading cover, the ad, the cash and the log lines. Time is simulated, so a
 * wait is a run of frames, and pairs of short waits bracket the moment something must happen. A
 * log mark taken before an action limits the later searches to lines written after it. Tests that
 * need their own settings build a second world, which then answers the SDK's static calls.
 */
#include <gtest/gtest.h>

#include "engine/Platform.h"
#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "game/ads/AdMediationManager.h"
#include "game/ads/NativeAdsScript.h"
#include "game/progress/GameplayScript.h"
#include "tests/ads/AdsFixture.h"

namespace {

using game::AdMediationManager;

TEST_F(AdsFixture, ASecondManagerDestroysItselfAndLeavesTheSdkAlone) {
  load("AdsMenu");
  engine::SceneObject* first = AdMediationManager::instance.object();
  ASSERT_NE(first, nullptr);
  // Taken after the first load, so both counts below cover the second load alone. The surviving
  // manager accounts for the one initialisation; a second line would mean that the duplicate had
  // reached the SDK too.
  const auto mark = engine::Log::written();
  load("AdsSecond");
  frames(1);
  EXPECT_EQ(world.countNamed("AdManager"), 1u);
  EXPECT_EQ(AdMediationManager::instance.object(), first);
  EXPECT_EQ(first->sceneId(), 0);  // the survivor is the persistent one
  EXPECT_EQ(count(mark, "Level Loaded: AdsSecond"), 1);
  EXPECT_EQ(count(mark, "ad mediation: initialising"), 1);
  // Both scene loads subscribed the same handlers; each event still reaches one of them.
  EXPECT_EQ(sdk::Mediation::events().bannerLoaded.subscribers(), 1u);
  EXPECT_EQ(sdk::Mediation::events().rewardedRewarded.subscribers(), 1u);
  seconds(0.6);
  EXPECT_TRUE(sdk::isShown("banner"));
}

// The waits bracket two moments after the call: the ad is due between 1.45 and 1.55 s, and the
// cover comes down between 1.65 and 1.80 s. The cover keeps to this timing even when no ad is
// shown.
TEST_F(AdsFixture, ShowInterstitialKeepsTheCoverUpForItsTimeAndShowsAnAdOnlyOnPhones) {
  struct Case {
    const char* name;
    bool phone;
    float fill;
    bool shows;
    const char* line;  // written when the ad is due
  } cases[] = {
      {"phone, ad ready", true, 1, true, "interstitial ready: showing it"},
      {"phone, nothing ready", true, 0, false, "no interstitial ready: loading one"},
      {"desktop", false, 1, false, nullptr},
  };
  // The brackets are as narrow as 0.1 s. With steps of 0.01 s a wait of 1.45 s is 145 frames,
  // while a coarser step would overshoot the boundary.
  dt = 0.01;
  for (const auto& c : cases) {
    engine::World fresh;
    app::Options opts;
    opts.scenario = "test";
    opts.scenesDir = scenesDir();
    ASSERT_TRUE(app::setUp(fresh, opts));
    fresh.platform().platform = c.phone ? engine::RuntimePlatform::Android : engine::RuntimePlatform::Linux;
    sdk::NetworkSettings::active().fill = c.fill;
    // Measures unscaled time, which keeps advancing while an ad suspends the game, so the loop
    // ends. The 1e-9 absorbs rounding: ten steps of 0.01 may add up to just under 0.1 and would
    // otherwise cost an eleventh frame.
    auto run = [&](double s) {
      const double until = fresh.time().unscaledTime + s;
      while (fresh.time().unscaledTime + 1e-9 < until) fresh.frame(dt);
    };
    fresh.LoadScene("AdsMenu");
    run(0.6);
    engine::SceneObject& cover = *fresh.findPath("AdManager/LoadingBg");
    const auto mark = engine::Log::written();
    AdMediationManager::instance->ShowInterstitial();
    EXPECT_TRUE(cover.activeSelf()) << c.name;
    run(1.45);
    EXPECT_FALSE(sdk::isShown("interstitial")) << c.name;
    run(0.1);
    EXPECT_EQ(sdk::isShown("interstitial"), c.shows) << c.name;
    if (c.line) {
      EXPECT_TRUE(logged(mark, c.line)) << c.name;
    }
    // Closed straight away, so that an ad on screen does not hold the game back while the rest of
    // the cover's time is measured.
    sdk::AdNetwork::current().closeFullScreen();
    EXPECT_EQ(sdk::AdNetwork::current().interstitialsShown, c.shows ? 1 : 0) << c.name;
    run(0.1);
    EXPECT_TRUE(cover.activeSelf()) << c.name;
    run(0.15);
    EXPECT_FALSE(cover.activeSelf()) << c.name;
  }
}

TEST_F(AdsFixture, ThePausePathShowsAnInterstitialAtOnceWhileTheGameIsFrozen) {
  android();
  load("AdsMenu");
  seconds(0.6);
  world.time().timeScale = 0;
  // A one-shot flag: ShowInterstitial takes the immediate path because of it and clears it again.
  // No frame runs between the call and the checks, so the ad must appear inside the call itself.
  AdMediationManager::ispause = true;
  AdMediationManager::instance->ShowInterstitial();
  EXPECT_TRUE(sdk::isShown("interstitial"));
  EXPECT_FALSE(AdMediationManager::ispause);
  EXPECT_FALSE(object("AdManager/LoadingBg").activeSelf());
  sdk::AdNetwork::current().closeFullScreen();
  // The next one is fetched 2 s of game time later, so not while the game stays frozen.
  seconds(3);
  EXPECT_FALSE(sdk::Mediation::isInterstitialReady());
  world.time().timeScale = 1;
  // The 2 s wait starts to run once the time scale is back at 1, and the network then needs about
  // 0.5 s to answer. That makes 2.5 s, with 0.1 s to spare.
  seconds(2.6);
  EXPECT_TRUE(sdk::Mediation::isInterstitialReady());
}

TEST_F(AdsFixture, AnAbsentOrMalformedAppKeyIsAWarningAndTheGameRunsWithoutAds) {
  struct Case {
    const char* key;
    const char* warning;
  } cases[] = {
      {"", "no app key (set \"adAppKey\" in config/game.json or BUSGAME_AD_APP_KEY)"},
      {"3F9C2A71", "is not 8 lowercase hexadecimal characters"},  // upper case is not what the network hands out
      {"3f9c2a7", "is not 8 lowercase hexadecimal characters"},
  };
  // The configuration is shared by the whole process, so the key found here is put back at the end
  // for the tests that follow.
  const std::string configured = engine::Config::instance().get("adAppKey");
  for (const auto& c : cases) {
    engine::World fresh;
    app::Options opts;
    opts.scenario = "test";
    opts.scenesDir = scenesDir();
    ASSERT_TRUE(app::setUp(fresh, opts));
    // Must be in place before the scene loads, because the manager starts up with that load.
    engine::Config::instance().set("adAppKey", c.key);
    const auto mark = engine::Log::written();
    fresh.LoadScene("AdsMenu");
    for (int i = 0; i < 40; ++i) fresh.frame(dt);
    bool warned = false;
    for (const auto& l : engine::Log::since(mark)) {
      if (l.level == engine::LogLevel::Warning && l.text.find(c.warning) != std::string::npos) warned = true;
      // A search for an empty text succeeds at position 0 of any line, so the leak check makes
      // sense only for a case that has a key.
      if (*c.key) {
        EXPECT_EQ(l.text.find(c.key), std::string::npos) << "the key was written out: " << l.text;
      }
    }
    EXPECT_TRUE(warned) << c.key;
    EXPECT_TRUE(logged(mark, "BannerAdLoadFailedEvent, code: 508")) << c.key;
    EXPECT_FALSE(sdk::isShown("banner")) << c.key;
    EXPECT_EQ(fresh.sceneName(), "AdsMenu");
  }
  engine::Config::instance().set("adAppKey", configured);
}

class GameAds : public GameScenesFixture {};

// A handler subscribed once per scene load would be paid twice for one video and leave 1000 in the
// store instead of 500.
TEST_F(GameAds, TwoSceneLoadsThenOneWatchedGarageVideoPays500Once) {
  android();
  auto& ads = addManager();
  load("BusSelection");
  load("BusSelection");
  seconds(0.6);
  ASSERT_TRUE(ads.isRewardedVideoAvailable());
  ads.ShowRewardedVideo("BusSelection");
  // The video runs for 5 s. The extra 0.1 s and the frame after it let the reward event reach the
  // garage and the cash reach the store.
  seconds(5.1);
  frames(1);
  EXPECT_EQ(world.store().GetInt("UserCash"), 500);
  // Long enough for a late second payment to show up.
  seconds(6);
  EXPECT_EQ(world.store().GetInt("UserCash"), 500);
}

TEST_F(GameAds, TheGarageAndALevelLogStateChangesOnceAndNothingAsAWarning) {
  android();
  addManager();
  const auto mark = engine::Log::written();
  load("BusSelection");
  seconds(3);  // the video arrives at 0.5 s; the garage asks every frame
  // Availability goes from False to True once in these 3 s. A line per query instead of per change
  // would push both counts far above one.
  EXPECT_EQ(count(mark, "rewarded video available: False"), 1);
  EXPECT_EQ(count(mark, "rewarded video available: True"), 1);
  load("GamePlay");
  seconds(1);
  world.findObjectOfType<game::NativeAdsScript>()->ShowNativeAd();  // as a result dialog does
  frames(2);
  EXPECT_TRUE(logged(mark, "requesting a native ad"));
  EXPECT_TRUE(logged(mark, "native ad shown"));
  for (const auto& l : engine::Log::since(mark)) EXPECT_EQ(l.level, engine::LogLevel::Info) << l.text;
}

TEST_F(GameAds, ARewardForAComponentThatIsNotInTheSceneIsDropped) {
  struct Case {
    const char* scene;
    const char* placement;
    const char* line;  // nullptr: the placement pays nothing anywhere
  } cases[] = {
      {"BusSelection", "GamePlay", "GameplayScript not in the scene; skipped reviveButtonPressed()"},
      {"GamePlay", "BusSelection", "BusSelectionScriptNew not in the scene; skipped RewardGive()"},
      {"BusSelection", "Shop", nullptr},
  };
  android();
  auto& ads = addManager();
  // The cases share one world, manager and store, so the cash check at the end of a round also
  // covers the rounds before it.
  for (const auto& c : cases) {
    load(c.scene);
    seconds(0.6);
    const auto mark = engine::Log::written();
    ads.ShowRewardedVideo(c.placement);
    seconds(5.1);
    frames(1);
    // Shows that the reward event did arrive, so the unchanged cash below comes from dropping the
    // reward and not from a video that never paid.
    EXPECT_TRUE(logged(mark, std::string("RewardedVideoAdRewardedEvent, placement: ") + c.placement)) << c.placement;
    if (c.line) {
      EXPECT_TRUE(logged(mark, c.line)) << c.placement;
    } else {
      EXPECT_FALSE(logged(mark, "skipped reviveButtonPressed()") || logged(mark, "skipped RewardGive()"));
    }
    EXPECT_EQ(world.store().GetInt("UserCash"), 0) << c.placement;
  }
}

TEST_F(GameAds, ThePauseButtonShowsAnInterstitialAtOnceWithTheGameFrozen) {
  android();
  addManager();
  load("GamePlay");
  seconds(0.6);
  // The click waits in a queue until the next frame. That single frame has to open the dialog,
  // freeze the game and show the ad.
  world.queuePointer({engine::PointerEvent::Click, &object("Canvas/HUD/PauseButton"), {0, 0}, {0, 0}});
  frames(1);
  EXPECT_TRUE(sdk::isShown("interstitial"));
  EXPECT_FLOAT_EQ(world.time().timeScale, 0);
  EXPECT_FALSE(AdMediationManager::ispause);
  EXPECT_FALSE(cover().activeSelf());
  EXPECT_TRUE(object("Canvas/HUD/PauseDialog").activeSelf());
}

TEST_F(GameAds, TheLevelCompleteInterstitialWaitsForADialogButtonToRestoreTheTimeScale) {
  android();
  addManager();
  load("GamePlay");
  dt = 0.01;
  seconds(0.6);
  world.findObjectOfType<game::GameplayScript>()->ShowGameComplete();
  // The cover goes up about 3.5 s after the level is completed: it is still down at 3.45 s and up
  // at 3.55 s.
  seconds(3.45);
  EXPECT_FALSE(cover().activeSelf());
  seconds(0.1);
  EXPECT_TRUE(cover().activeSelf());
  seconds(0.5);
  EXPECT_FLOAT_EQ(world.time().timeScale, 0);
  EXPECT_TRUE(object("Canvas/HUD/GameCompleteDialog").activeSelf());
  // Twice the usual 1.5 s wait passes without an ad, because that wait counts game time and the
  // time scale is 0.
  seconds(3);
  EXPECT_FALSE(sdk::isShown("interstitial"));
  EXPECT_TRUE(cover().activeSelf());

  world.queuePointer({engine::PointerEvent::Click, &object("Canvas/HUD/GameCompleteDialog/Restart"), {0, 0}, {0, 0}});
  frames(1);
  EXPECT_FLOAT_EQ(world.time().timeScale, 1);
  // About 0.5 s of the 1.5 s wait had run before the freeze, so about 1 s is left after the click:
  // no ad yet at 0.9 s, but one at 1.05 s.
  seconds(0.9);
  EXPECT_FALSE(sdk::isShown("interstitial"));
  seconds(0.15);
  EXPECT_TRUE(sdk::isShown("interstitial"));
  EXPECT_EQ(world.sceneName(), "GamePlay");
  sdk::AdNetwork::current().closeFullScreen();
  seconds(0.1);
  EXPECT_TRUE(cover().activeSelf());
  seconds(0.15);
  EXPECT_FALSE(cover().activeSelf());
}

}  // namespace
