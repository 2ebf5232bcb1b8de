#pragma once
// A world holding one scene built from inline JSON, for the front end's tests.
#include <gtest/gtest.h>

#include <string>

#include "engine/EngineKinds.h"
#include "engine/LookKinds.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

namespace rendertest {

inline void ensureKinds() {
  // Registering again would free kind records that live components point at.
  static const bool once = [] {
    engine::registerEngineKinds();
    engine::registerRenderKinds();
    return true;
  }();
  (void)once;
}

struct SceneFixture {
  engine::World world;
  // `objects` is the body of a scene's "objects" array.
  explicit SceneFixture(const std::string& objects) {
    ensureKinds();
    engine::SceneLoader loader(world);
    world.adopt(loader.loadSceneText("{\"objects\": [" + objects + "]}", "test.json"));
  }
  engine::SceneObject& at(const std::string& path) {
    engine::SceneObject* o = world.findPath(path);
    if (o == nullptr) throw std::runtime_error("no object at " + path);
    return *o;
  }
};

}  // namespace rendertest
