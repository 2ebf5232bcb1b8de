// The chase camera's step on level 1 with the bus on an open road, and hemmed in by walls on
// both sides and behind, where it searches for a clear place on its way in every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/Options.h"
#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/physics/Physics.h"
#include "game/cameras/VehicleCameraController.h"

namespace {

void BM_ChaseCameraStep(benchmark::State& state) {
  engine::Log::setQuiet(true);
  auto world = std::make_unique<engine::World>();
  app::Options opts;
  opts.scenario = "bench";  // a fresh store in memory
  if (!app::setUp(*world, opts)) return state.SkipWithError("the game does not set up");
  world->store().SetInt("SelectedMode", 1);
  world->LoadScene("GamePlay");
  world->frame(1.0 / 60);
  if (world->sceneName() != "GamePlay") return state.SkipWithError(world->lastSceneError().c_str());
  auto* cam = world->findObjectOfType<game::VehicleCameraController>();
  engine::SceneObject* bus = world->findPath("Cars/Bus1");
  if (cam == nullptr || bus == nullptr) return state.SkipWithError("no chase camera or bus");
  if (state.range(0) == 1) {
    const engine::Vec3 p = bus->transform().position();
    engine::Vec3 f = bus->transform().forward();
    f.y = 0;
    f = glm::normalize(f);
    const engine::Vec3 r(f.z, 0, -f.x);
    const float yaw = std::atan2(f.x, f.z) * engine::math::kRad2Deg;
    auto wall = [&](const engine::Vec3& at, float w, float l) {
      return R"({"name": "W", "position": [)" + std::to_string(at.x) + ", " + std::to_string(p.y + 6) + ", " +
             std::to_string(at.z) + R"(], "rotation": [0, )" + std::to_string(yaw) + R"(, 0], "scale": [)" +
             std::to_string(w) + ", 12, " + std::to_string(l) + R"(], "components": [{"kind": "BoxCollider"}]})";
    };
    engine::SceneLoader loader(*world);
    world->adopt(loader.loadSceneText(R"({"objects": [)" + wall(p + r * 2.9f, 1, 40) + "," + wall(p - r * 2.9f, 1, 40) +
                                          "," + wall(p - f * 8.0f, 8, 1) + "]}",
                                      "walls.json"));
  }
  for (int i = 0; i < 30; ++i) world->frame(1.0 / 60);
  for (auto _ : state) cam->LateUpdate();
}
BENCHMARK(BM_ChaseCameraStep)->Arg(0)->Arg(1)->ArgName("hemmedIn")->Unit(benchmark::kMicrosecond);

// One short ray behind the bus, as a camera casts many in a frame, with the level's traffic
// and walkers in the simulation. A query between two steps should cost what the ray costs.
void BM_ShortRayQuery(benchmark::State& state) {
  engine::Log::setQuiet(true);
  auto world = std::make_unique<engine::World>();
  app::Options opts;
  opts.scenario = "bench";
  if (!app::setUp(*world, opts)) return state.SkipWithError("the game does not set up");
  world->store().SetInt("SelectedMode", 1);
  world->LoadScene("GamePlay");
  for (int i = 0; i < 30; ++i) world->frame(1.0 / 60);
  engine::SceneObject* bus = world->findPath("Cars/Bus1");
  if (bus == nullptr) return state.SkipWithError("no bus");
  const engine::Vec3 from = bus->transform().position() + engine::Vec3(0, 3, 0);
  const engine::Vec3 back = -bus->transform().forward();
  engine::RaycastHit hit;
  for (auto _ : state) benchmark::DoNotOptimize(engine::Physics::Raycast(from, back, 2.0f, ~0, hit));
}
BENCHMARK(BM_ShortRayQuery)->Unit(benchmark::kMicrosecond);

}  // namespace
