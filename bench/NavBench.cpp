// Navigation: the mesh of the GamePlay scene's roads, and one crowd step of 50 cars on a town
// grid of their own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavWorld.h"

namespace {

using engine::Vec3;

// The GamePlay scene of a time-trial level (the town, the level's roads, the traffic); the
// mesh built again from its road surfaces each iteration.
void BM_NavMeshBuildGamePlay(benchmark::State& state) {
  engine::Log::setQuiet(true);
  engine::World world;
  app::Options opts;
  opts.scenario = "bench";
  if (!app::setUp(world, opts)) {
    state.SkipWithError("set-up failed");
    return;
  }
  world.store().SetInt("SelectedMode", 2);
  world.store().SetInt("CurrentLevel2", 5);
  world.LoadScene("GamePlay");
  world.frame(1.0 / 60);
  engine::NavWorld& nav = *engine::NavWorld::of(world);
  for (auto _ : state) {
    nav.invalidate();
    benchmark::DoNotOptimize(nav.ensureBuilt());
  }
  const auto s = nav.stats();
  state.counters["surfaces"] = s.sources;
  state.counters["tiles"] = s.tiles;
  state.counters["polygons"] = s.polygons;
}
BENCHMARK(BM_NavMeshBuildGamePlay)->Unit(benchmark::kMillisecond);

// A 5 x 5 grid of 12 m streets 100 m apart, 50 cars wandering it from corner to corner.
std::string grid(int cars) {
  std::string objects;
  auto add = [&objects](const std::string& o) { objects += (objects.empty() ? "" : ",") + o; };
  for (int i = 0; i < 5; ++i) {
    const std::string c = std::to_string(i * 100);
    add(R"({"name": "Row)" + std::to_string(i) + R"(", "layer": 8, "position": [200, 0, )" + c +
        R"(], "scale": [412, 0.1, 12], "components": [{"kind": "MeshRenderer", "mesh": "box"}]})");
    add(R"({"name": "Col)" + std::to_string(i) + R"(", "layer": 8, "position": [)" + c +
        R"(, 0, 200], "scale": [12, 0.1, 412], "components": [{"kind": "MeshRenderer", "mesh": "box"}]})");
  }
  for (int k = 0; k < cars; ++k) {
    const int line = k % 5;
    const float along = static_cast<float>((k * 37) % 400);
    const bool row = (k / 5) % 2 == 0;
    const float x = row ? along : static_cast<float>(line * 100);
    const float z = row ? static_cast<float>(line * 100) : along;
    add(R"({"name": "Car)" + std::to_string(k) + R"(", "position": [)" + std::to_string(x) + ",0," + std::to_string(z) +
        R"(], "components": [{"kind": "NavMeshAgent", "speed": 9, "radius": 1.25}]})");
  }
  return R"({"objects": [)" + objects + "]}";
}

void BM_CrowdStep50Cars(benchmark::State& state) {
  engine::Log::setQuiet(true);
  engine::World world;
  app::Options opts;
  opts.scenario = "bench";
  if (!app::setUp(world, opts)) {
    state.SkipWithError("set-up failed");
    return;
  }
  const std::string dir = std::string(BUSGAME_BENCH_TMP) + "/navbench";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/build.json") << R"(["Grid"])";
  std::ofstream(dir + "/Grid.json") << grid(50);
  world.setScenesDir(dir);
  world.loadCatalogue();
  world.LoadScene("Grid");
  world.frame(1.0 / 60);
  engine::NavWorld& nav = *engine::NavWorld::of(world);
  auto agents = world.findObjectsOfType<engine::NavMeshAgent>();
  int k = 0;
  for (engine::NavMeshAgent* a : agents) {
    a->SetDestination(Vec3((k * 100) % 500, 0, ((k * 3) % 5) * 100));
    ++k;
  }
  // Let them get going before timing: a crowd at rest does less than one in traffic.
  for (int i = 0; i < 100; ++i) nav.step(0.02f);
  for (auto _ : state) {
    nav.step(0.02f);
    state.PauseTiming();
    // Keep them wandering: a car that arrived takes the next corner.
    for (engine::NavMeshAgent* a : agents)
      if (a->remainingDistance() < 1) a->SetDestination(Vec3((k * 100) % 500, 0, ((k * 7) % 5) * 100)), ++k;
    state.ResumeTiming();
  }
  state.counters["agents"] = static_cast<double>(agents.size());
}
BENCHMARK(BM_CrowdStep50Cars)->Unit(benchmark::kMicrosecond);

}  // namespace
