#pragma once
#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/Audio.h"
#include "engine/SettingsStore.h"
#include "tests/RealScenesFixture.h"

// The real menu scenes with a fresh in-memory store, pressed as a player would.
class MenuFixture : public RealScenesFixture {
 protected:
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
  template <class T>
  T& only() {
    T* t = world.findObjectOfType<T>();
    if (t == nullptr) throw std::runtime_error("no such component in the scene");
    return *t;
  }
};
