#pragma once
// A world set up as the game sets it up, with the ad network's settings under the test's
// control and scenes from this folder (or the game's own).
#include <gtest/gtest.h>

#include <string>

#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "game/ads/AdMediationManager.h"
#include "sdk/AdNetwork.h"

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::setQuiet(true);
    sdk::NetworkSettings s;
    s.latency = 0.5f;
    s.video = 5;
    s.timeout = 4;
    s.retry = 3;
    sdk::NetworkSettings::use(s);
    game::AdMediationManager::ispause = false;
    app::Options opts;
    opts.scenario = "test";  // keeps the store in memory
    opts.scenesDir = scenesDir();
    ASSERT_TRUE(app::setUp(world, opts));
  }
  void TearDown() override {
    sdk::NetworkSettings::use({});
    engine::Log::setQuiet(false);
  }
  virtual std::string scenesDir() const { return BUSGAME_ADS_SCENES; }

  void android() { world.platform().platform = engine::RuntimePlatform::Android; }
  void load(const std::string& scene) {
    ASSERT_TRUE(world.LoadScene(scene));
    world.frame(dt);
    ASSERT_EQ(world.sceneName(), scene) << world.lastSceneError();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(dt);
  }
  // Frames until `s` more seconds of real time have passed.
  void seconds(double s) {
    const double until = world.time().unscaledTime + s;
    while (world.time().unscaledTime + 1e-9 < until) world.frame(dt);
  }
  static int count(std::size_t from, const std::string& text) {
    int n = 0;
    for (const auto& l : engine::Log::since(from)) n += l.text.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  static bool logged(std::size_t from, const std::string& text) { return count(from, text) > 0; }
  sdk::AdNetwork& network() { return sdk::AdNetwork::current(); }
  engine::SceneObject& object(const std::string& path) {
    engine::SceneObject* o = world.findPath(path);
    if (o == nullptr) throw std::runtime_error("no object at " + path);
    return *o;
  }

  double dt = 1.0 / 60;
  engine::World world;
};

// The game's own scenes with a persistent ad manager made before the first of them loads,
// as the splash scene would leave one behind.
class GameScenesFixture : public AdsFixture {
 protected:
  std::string scenesDir() const override { return BUSGAME_GAME_SCENES; }
  game::AdMediationManager& addManager() {
    engine::SceneObject& obj = world.createObject("AdManager");
    auto& m = obj.AddComponent<game::AdMediationManager>();
    engine::SceneObject& cover = world.createObject("LoadingBg", &obj.transform());
    cover.SetActive(false);
    m.loadingBg = &cover;
    return m;
  }
  engine::SceneObject& cover() { return object("AdManager/LoadingBg"); }
};
