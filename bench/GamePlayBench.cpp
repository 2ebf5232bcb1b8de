// The GamePlay scene as the game runs it, town and all: loading it, drawing a level at
// 1280x720 from the chase camera, and a cold start to its first drawn frame.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Options.h"
#include "app/Setup.h"
#include "bench/HiddenWindow.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/UILayout.h"
#include "engine/World.h"
#include "frontend/Gl.h"
#include "frontend/GlWindow.h"
#include "frontend/Renderer.h"

namespace {

std::unique_ptr<engine::World> gamePlayWorld(benchmark::State& state) {
  engine::Log::setQuiet(true);
  auto world = std::make_unique<engine::World>();
  app::Options opts;
  opts.scenario = "bench";  // a fresh store in memory
  if (!app::setUp(*world, opts)) {
    state.SkipWithError("the game does not set up");
    return nullptr;
  }
  world->screenSize = {1280, 720};
  return world;
}

bool loadGamePlay(engine::World& world) {
  world.LoadScene("GamePlay");
  world.frame(1.0 / 60);
  return world.sceneName() == "GamePlay";
}

void BM_GamePlaySceneLoad(benchmark::State& state) {
  std::size_t objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = gamePlayWorld(state);
    if (!world) return;
    state.ResumeTiming();
    if (!loadGamePlay(*world)) state.SkipWithError(world->lastSceneError().c_str());
    objects = world->objectCount();
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_GamePlaySceneLoad)->Unit(benchmark::kMillisecond);

// The scene and its large prefabs parsed by nlohmann's parser alone, as the loader once did;
// BM_SceneJsonLoaderParse measures the parse the loader uses now.
void BM_GamePlayJsonParseOnly(benchmark::State& state) {
  std::vector<std::string> texts;
  std::size_t bytes = 0;
  for (const char* f : {"GamePlay.json", "prefabs/Town.json", "prefabs/ArcadeTracks.json", "prefabs/Traffic.json"}) {
    std::ifstream in(std::string(BUSGAME_SOURCE_SCENES) + "/" + f);
    std::ostringstream s;
    s << in.rdbuf();
    texts.push_back(s.str());
    bytes += texts.back().size();
  }
  for (auto _ : state)
    for (const std::string& t : texts) benchmark::DoNotOptimize(nlohmann::json::parse(t));
  state.counters["kB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_GamePlayJsonParseOnly)->Unit(benchmark::kMillisecond);

// Level 1 with its objective confirmed and the bus driving, so that the chase camera looks
// down the street as a player sees it.
void BM_GamePlayDrawn(benchmark::State& state) {
  auto window = openHidden(state);
  if (!window) return;
  auto world = gamePlayWorld(state);
  if (!world || !loadGamePlay(*world)) return;
  frontend::Renderer renderer;
  for (int i = 0; i < 90; ++i) world->frame(1.0 / 60);
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  world->screenSize = {static_cast<float>(w), static_cast<float>(h)};
  for (auto _ : state) {
    world->frame(1.0 / 60);
    renderer.draw(*world, engine::ui::layout(*world, {static_cast<float>(w), static_cast<float>(h)}), w, h);
    glFinish();
  }
  state.counters["drawCalls"] = renderer.stats().drawCalls;
  state.counters["objects"] = static_cast<double>(world->objectCount());
  state.SetLabel(window->glVersion());
}
// The smaller size tells what the pixels cost (fill) from what the scene costs (geometry, the game).
BENCHMARK(BM_GamePlayDrawn)->Args({1280, 720})->Args({320, 180})->Unit(benchmark::kMillisecond)->UseRealTime();

// Window, context, shaders, the game's set-up, the GamePlay scene and its first frame.
void BM_GamePlayColdStart(benchmark::State& state) {
  for (auto _ : state) {
    auto window = openHidden(state);
    if (!window) return;
    auto world = gamePlayWorld(state);
    if (!world || !loadGamePlay(*world)) return;
    frontend::Renderer renderer;
    renderer.draw(*world, engine::ui::layout(*world, {1280, 720}), 1280, 720);
    glFinish();
  }
}
BENCHMARK(BM_GamePlayColdStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
