#pragma once
// Small scenes of the game's own kinds for the camera tests, and reads of the private state
// that the registry exposes to scenarios.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/LookKinds.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/PhysicsKinds.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/GameKinds.h"
#include "game/progress/GameplayScript.h"
#include "tests/engine/SceneContextFixture.h"

namespace camtest {

// A registered field of a component, state fields included, as its own type.
template <class T>
T& fieldOf(engine::Component& c, const std::string& name) {
  const engine::FieldInfo* f = c.kind().field(name);
  if (f == nullptr) throw std::runtime_error(c.kindName() + " has no field " + name);
  return *static_cast<T*>(f->address(c.kind().self(&c)));
}

inline ::testing::AssertionResult near(const engine::Vec3& a, const engine::Vec3& b, float tol = 1e-3f) {
  if (glm::length(a - b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not within " << tol
                                       << " of (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// One scene from the objects array of an inline document, with physics; Start runs with the
// first frame.
class Scene {
 public:
  explicit Scene(const std::string& objectsJson, double dt = 1.0 / 60.0) : ctx(dt) {
    game::registerAllKinds();
    engine::registerPhysicsKinds();
    engine::registerRenderKinds();
    physics = engine::PhysicsWorld::attach(ctx.world());
    // The chosen bus is process-wide; one left by an earlier test must not become a target.
    game::GameplayScript::SelectedVehicleCar.reset();
    ctx.adopt(R"({"objects": )" + objectsJson + "}");
    if (!ctx.error().empty()) throw std::runtime_error(ctx.error());
  }
  engine::Transform& at(const std::string& path) { return ctx.object(path).transform(); }
  template <class T>
  T& get(const std::string& path) {
    return ctx.component<T>(path);
  }
  engine::Input& input() { return ctx.world().input(); }
  void frames(int n = 1) { ctx.frames(n); }
  enginetest::SceneContext ctx;
  // Declared after the world so that it goes first.
  std::unique_ptr<engine::PhysicsWorld> physics;
};

}  // namespace camtest
