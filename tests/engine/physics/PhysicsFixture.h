/*
 * Gives each test a fresh world with physics attached, helpers to build a scene in code or from
 * JSON text, and ways to step it. Recorders turn contact callbacks into text lines, kept per
 * object and also in one journal common to all objects, so a test can check order across objects.
 * The journal outlives a test, so SetUp clears it and also marks the place in the log from which
 * errors are read; a derived SetUp has to call this one first.
 */
#pragma once
// A world with physics attached, stepped one fixed step per frame, and a component that
// writes down every contact callback it gets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsKinds.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace physics_test {

using engine::Vec3;

// One line per callback, in the order they arrive, shared by every recorder.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> lines;
  return lines;
}

class Recorder : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override { note("enter", other); }
  void OnTriggerStay(engine::Collider& other) override { note("stay", other); }
  void OnTriggerExit(engine::Collider& other) override { note("exit", other); }
  void OnCollisionEnter(engine::Collision& c) override {
    collisions.push_back(c);
    note("hit", c.collider());
  }
  int count(const std::string& what) const {
    int n = 0;
    // A match at position 0 means the line starts with the text, so "enter" counts "enter Gate"
    // and "enter Gate" narrows it to one name.
    for (const auto& l : lines) n += l.rfind(what, 0) == 0 ? 1 : 0;
    return n;
  }
  std::vector<std::string> lines;
  std::vector<engine::Collision> collisions;

 private:
  void note(const char* what, engine::Collider& other) {
    // The object's own list names just the other side, as in "enter Gate"; the journal puts the
    // owner in front, as in "Ball: enter Gate".
    const std::string line = std::string(what) + " " + other.gameObject().name;
    lines.push_back(line);
    journal().push_back(gameObject().name + ": " + line);
  }
};

inline void registerTestKinds() {
  engine::registerPhysicsKinds();
  auto& r = engine::Registry::instance();
  // The registry is shared by the whole process, so the lookup keeps a second suite from adding
  // the kind again.
  if (r.find("TestRecorder") == nullptr) r.add<Recorder>("TestRecorder");
}

class PhysicsFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerTestKinds(); }
  void SetUp() override {
    journal().clear();
    logFrom = engine::Log::written();
  }

 public:  // case tables build their scenes through these
  engine::SceneObject& make(const std::string& name, Vec3 position = {0, 0, 0}, engine::SceneObject* parent = nullptr) {
    engine::SceneObject& o = world.createObject(name, parent ? &parent->transform() : nullptr);
    // The position is in world space even under a parent, which is why it is set after the object
    // has been attached.
    o.transform().setPosition(position);
    return o;
  }
  engine::BoxCollider& box(engine::SceneObject& o, Vec3 size = {1, 1, 1}, Vec3 center = {0, 0, 0}) {
    auto& b = o.AddComponent<engine::BoxCollider>();
    b.size = size;
    b.center = center;
    return b;
  }
  engine::Rigidbody& body(engine::SceneObject& o, float mass = 1) {
    auto& rb = o.AddComponent<engine::Rigidbody>();
    rb.mass = mass;
    return rb;
  }
  Recorder& recorder(engine::SceneObject& o) { return o.AddComponent<Recorder>(); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.frame(world.time().fixedDeltaTime);
  }
  // Rounds to the nearest whole step: a quotient of 49.99 gives 50 steps, where a bare cast would
  // give 49.
  void seconds(float s) { steps(static_cast<int>(std::lround(s / world.time().fixedDeltaTime))); }
  // Builds a scene from JSON text the way a scene file is loaded, and starts it.
  void load(const std::string& json) {
    engine::SceneLoader loader(world);
    world.adopt(loader.loadSceneText(json, "test.json"));
  }
  std::vector<std::string> errorsSinceStart() const {
    std::vector<std::string> out;
    for (const auto& l : engine::Log::since(logFrom))
      if (l.level == engine::LogLevel::Error) out.push_back(l.text);
    return out;
  }

  engine::World world;
  // Declared after the world so that it is built after it and destroyed before it.
  std::unique_ptr<engine::PhysicsWorld> physics = engine::PhysicsWorld::attach(world);
  std::size_t logFrom = 0;
};

}  // namespace physics_test
