/*
 * Builds a world through the app's own setup for each test, notes where the log stood once setup
 * was done, and prints what was logged after that point if the test fails. Tests change scene with
 * load and search those log lines with logged.
 */
#pragma once
// The game's own scenes and kinds, set up as the app does, with a fresh in-memory store.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/World.h"

class RealScenesFixture : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60;

  void SetUp() override {
    engine::Log::setQuiet(true);
    app::Options opts;
    opts.scenario = "test";  // keeps the store in memory
    ASSERT_TRUE(app::setUp(world, opts));
    logFrom = engine::Log::written();
  }
  void TearDown() override {
    if (HasFailure())
      for (const auto& l : engine::Log::since(logFrom)) std::fprintf(stderr, "  log: %s\n", l.text.c_str());
    engine::Log::setQuiet(false);
  }
  // A failed assertion here leaves load but not the calling test, which carries on with its next
  // statement.
  void load(const std::string& scene) {
    ASSERT_TRUE(world.LoadScene(scene));
    world.frame(kDt);
    ASSERT_EQ(world.sceneName(), scene) << world.lastSceneError();
  }
  bool logged(std::size_t from, const std::string& text) const {
    for (const auto& l : engine::Log::since(from))
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
  bool logged(const std::string& text) const { return logged(logFrom, text); }

  engine::World world;
  std::size_t logFrom = 0;
};
