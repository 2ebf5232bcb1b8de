// Traffic on a generated town the size of the game's (600 m square, 6 x 6 junctions 120 m
// apart, 12 m roads): one navigation step per frame for 30, 100 and 300 cars that wander from
// junction to junction, as the time-trial traffic does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavWorld.h"

namespace {

using engine::Vec3;

constexpr int kSide = 6;
constexpr float kSpacing = 120;
constexpr float kOrigin = -300;

Vec3 junction(int i) {
  return Vec3(kOrigin + static_cast<float>(i % kSide) * kSpacing, 0,
              kOrigin + static_cast<float>(i / kSide) * kSpacing);
}

std::string town(int cars) {
  std::string objects, nodes, edges;
  auto add = [&objects](const std::string& o) { objects += (objects.empty() ? "" : ",") + o; };
  auto list = [](std::string& l, const std::string& v) { l += (l.empty() ? "" : ",") + v; };
  for (int i = 0; i < kSide * kSide; ++i) {
    const Vec3 p = junction(i);
    list(nodes, std::to_string(p.x) + "," + std::to_string(p.z));
  }
  std::vector<std::pair<int, int>> links;
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      const int i = r * kSide + c;
      if (c + 1 < kSide) links.emplace_back(i, i + 1);
      if (r + 1 < kSide) links.emplace_back(i, i + kSide);
    }
  for (auto [a, b] : links) list(edges, std::to_string(a) + "," + std::to_string(b));
  const float span = kSpacing * (kSide - 1) + 12;
  for (int i = 0; i < kSide; ++i) {
    const std::string c = std::to_string(kOrigin + static_cast<float>(i) * kSpacing);
    add(R"({"name": "Row)" + std::to_string(i) + R"(", "layer": 8, "position": [0, 0, )" + c + R"(], "scale": [)" +
        std::to_string(span) + R"(, 0.1, 12], "components": [{"kind": "MeshRenderer", "mesh": "box"}]})");
    add(R"({"name": "Col)" + std::to_string(i) + R"(", "layer": 8, "position": [)" + c +
        R"(, 0, 0], "scale": [12, 0.1, )" + std::to_string(span) +
        R"(], "components": [{"kind": "MeshRenderer", "mesh": "box"}]})");
  }
  add(R"({"name": "Roads", "components": [{"kind": "RoadNetwork", "width": 12, "nodes": [)" + nodes +
      R"(], "edges": [)" + edges + "]}]}");
  // Cars spread over the streets in their right-hand lanes, facing the way the lane goes.
  for (int k = 0; k < cars; ++k) {
    const auto [a, b] = links[static_cast<std::size_t>(k * 7) % links.size()];
    const bool back = (k / static_cast<int>(links.size())) % 2 == 1;
    const Vec3 from = junction(back ? b : a), to = junction(back ? a : b);
    const Vec3 dir = (to - from) / kSpacing;
    const Vec3 right(dir.z, 0, -dir.x);
    const float along = 20 + static_cast<float>((k * 29) % 80);
    const Vec3 p = from + dir * along + right * 3.0f;
    const float yaw = std::atan2(dir.x, dir.z) * 57.2957795f;
    add(R"({"name": "Car)" + std::to_string(k) + R"(", "tag": "TrafficCar", "position": [)" + std::to_string(p.x) +
        ",0," + std::to_string(p.z) + R"(], "rotation": [0, )" + std::to_string(yaw) +
        R"(, 0], "components": [{"kind": "NavMeshAgent", "speed": 9, "acceleration": 5, "radius": 1.25, "angularSpeed": 200}]})");
  }
  return R"({"objects": [)" + objects + "]}";
}

void BM_TrafficFrame(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  engine::Log::setQuiet(true);
  engine::World world;
  app::Options opts;
  opts.scenario = "bench";
  if (!app::setUp(world, opts)) {
    state.SkipWithError("set-up failed");
    return;
  }
  const std::string dir = std::string(BUSGAME_BENCH_TMP) + "/trafficbench" + std::to_string(cars);
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/build.json") << R"(["Town"])";
  std::ofstream(dir + "/Town.json") << town(cars);
  world.setScenesDir(dir);
  world.loadCatalogue();
  world.LoadScene("Town");
  world.frame(1.0 / 60);
  engine::NavWorld& nav = *engine::NavWorld::of(world);
  auto agents = world.findObjectsOfType<engine::NavMeshAgent>();
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return junction(static_cast<int>((seed >> 16) % (kSide * kSide)));
  };
  for (engine::NavMeshAgent* a : agents) a->SetDestination(next());
  auto wander = [&] {
    for (engine::NavMeshAgent* a : agents)
      if (a->remainingDistance() < 1) a->SetDestination(next());
  };
  // Under way before timing: traffic at rest does less than traffic on the move.
  for (int i = 0; i < 300; ++i) {
    nav.step(1.0f / 60);
    wander();
  }
  for (auto _ : state) {
    nav.step(1.0f / 60);
    state.PauseTiming();
    wander();
    state.ResumeTiming();
  }
  state.counters["cars"] = static_cast<double>(agents.size());
  // Traffic that has jammed costs little: the share on the move says it has not.
  int moving = 0;
  for (engine::NavMeshAgent* a : agents) moving += glm::length(a->velocity()) > 0.5f;
  state.counters["moving"] = static_cast<double>(moving) / static_cast<double>(agents.size());
}
BENCHMARK(BM_TrafficFrame)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
