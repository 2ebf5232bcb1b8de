#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "game/progress/GameplayScript.h"

// The real GamePlay scene with a fresh in-memory store.
class GamePlayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::setQuiet(true);
    app::Options opts;
    opts.scenario = "test";  // keeps the store in memory
    ASSERT_TRUE(app::setUp(world, opts));
  }
  void TearDown() override { engine::Log::setQuiet(false); }
  void load(const std::string& scene = "GamePlay") {
    ASSERT_TRUE(world.LoadScene(scene));
    world.frame(1.0 / 60);
    ASSERT_EQ(world.sceneName(), scene) << world.lastSceneError();
  }
  bool logged(std::size_t from, const std::string& text) const {
    for (const auto& l : engine::Log::since(from))
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
  game::GameplayScript& controller() { return *world.findObjectOfType<game::GameplayScript>(); }
  engine::World world;
};

