#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/Setup.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"

// The real menu scenes with a fresh in-memory store, pressed as a player would.
class MenuFixture : public ::testing::Test {
 protected:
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
  void load(const std::string& scene) {
    ASSERT_TRUE(world.LoadScene(scene));
    world.frame(kDt);
    ASSERT_EQ(world.sceneName(), scene) << world.lastSceneError();
  }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) world.frame(kDt);
  }
  // A pointer press on the object at `path`, as the scenario runner's "press" makes it.
  void press(const std::string& path) {
    engine::SceneObject* o = world.findPath(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path << " is not active";
    for (auto type : {engine::PointerEvent::Down, engine::PointerEvent::Up, engine::PointerEvent::Click})
      world.queuePointer({type, o, {0, 0}, {0, 0}});
    world.frame(kDt);
  }
  bool active(const std::string& path) const {
    engine::SceneObject* o = world.findPath(path);
    return o != nullptr && o->activeInHierarchy();
  }
  engine::SettingsStore& store() { return world.store(); }
  std::size_t started(const std::string& clip) {
    const auto& s = world.audio().started;
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), clip));
  }
  bool logged(const std::string& text) const {
    for (const auto& l : engine::Log::since(logFrom))
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
  template <class T>
  T& only() {
    T* t = world.findObjectOfType<T>();
    if (t == nullptr) throw std::runtime_error("no such component in the scene");
    return *t;
  }
  static constexpr double kDt = 1.0 / 60;
  engine::World world;
  std::size_t logFrom = 0;
};
