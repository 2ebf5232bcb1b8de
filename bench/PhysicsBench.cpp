// The physics layer's running cost: a bus driving on a ground plane, and a scene of static
// scenery and trigger volumes stepping with one body moving through it.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/GroundCollider.h"
#include "engine/physics/PhysicsKinds.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "kit/KitKinds.h"
#include "kit/VehicleController.h"

namespace {

void registerKinds() {
  engine::registerPhysicsKinds();
  kit::registerKitKinds();
}

void step(engine::World& world) { world.frame(world.time().fixedDeltaTime); }

// 300 physics steps (6 s) of one bus at full throttle on a ground plane.
void BM_Bus300Steps(benchmark::State& state) {
  registerKinds();
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<engine::World>();
    auto physics = engine::PhysicsWorld::attach(*world);
    world->createObject("Ground").AddComponent<engine::GroundCollider>();
    auto& busObject = world->createObject("Bus");
    busObject.transform().setPosition({0, 0.3f, 0});
    auto& bus = busObject.AddComponent<kit::VehicleController>();
    step(*world);
    bus.throttleInput = 1;
    bus.steerInput = 0.3f;
    state.ResumeTiming();
    for (int i = 0; i < 300; ++i) step(*world);
    benchmark::DoNotOptimize(bus.speed());
    state.PauseTiming();
    physics.reset();
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Bus300Steps)->Unit(benchmark::kMillisecond);

struct StaticScene {
  StaticScene() {
    registerKinds();
    physics = engine::PhysicsWorld::attach(world);
    world.createObject("Ground").AddComponent<engine::GroundCollider>();
    // 200 kerbs, walls and posts on a 20 x 10 grid, 20 trigger gates among them.
    for (int i = 0; i < 200; ++i) {
      auto& o = world.createObject("Static" + std::to_string(i));
      const int row = i / 20, column = i % 20;
      o.transform().setPosition({static_cast<float>(column) * 6, 0.5f, static_cast<float>(row) * 6});
      o.AddComponent<engine::BoxCollider>().size = {2, 1, 2};
    }
    for (int i = 0; i < 20; ++i) {
      auto& o = world.createObject("Gate" + std::to_string(i));
      o.transform().setPosition({static_cast<float>(i) * 6 + 3, 1.5f, 3});
      auto& b = o.AddComponent<engine::BoxCollider>();
      b.size = {2, 3, 2};
      b.isTrigger = true;
    }
    auto& ball = world.createObject("Ball");
    ball.transform().setPosition({0, 1.5f, 3});
    ball.AddComponent<engine::SphereCollider>();
    auto& rb = ball.AddComponent<engine::Rigidbody>();
    rb.useGravity = false;
    rb.velocity = {5, 0, 0};
  }
  engine::World world;
  std::unique_ptr<engine::PhysicsWorld> physics;
};

// One step of the scene once it is built: the cost of every step of a level.
void BM_StaticSceneStep(benchmark::State& state) {
  StaticScene scene;
  step(scene.world);
  for (auto _ : state) step(scene.world);
  const auto s = scene.physics->stats();
  state.counters["static"] = static_cast<double>(s.staticColliders);
  state.counters["triggers"] = static_cast<double>(s.triggers);
}
BENCHMARK(BM_StaticSceneStep)->Unit(benchmark::kMicrosecond);

// The first step, which builds all of it: the cost of loading a level.
void BM_StaticSceneFirstStep(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<StaticScene>();
    state.ResumeTiming();
    step(scene->world);
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StaticSceneFirstStep)->Unit(benchmark::kMicrosecond);

}  // namespace
