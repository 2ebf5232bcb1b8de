// The frame a player of time-trial level 1 sees (the town, thirty cars of traffic, the HUD),
// drawn under the hidden window at a desktop's and a tiny size, with the town doubled out of
// sight, and a cold start to that first frame. Each reports the CPU time of the main thread
// and of the whole process (a software rasteriser's threads included) per frame, since wall
// time on a shared machine says little.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Setup.h"
#include "bench/HiddenWindow.h"
#include "engine/Log.h"
#include "engine/Looks.h"
#include "engine/Object.h"
#include "engine/SettingsStore.h"
#include "engine/UILayout.h"
#include "engine/World.h"
#include "engine/world/RoadNetwork.h"
#include "engine/world/Wayfinding.h"
#include "frontend/Gl.h"
#include "frontend/GlWindow.h"
#include "frontend/Renderer.h"
#include "frontend/TextMetrics.h"
#include "frontend/UIRenderer.h"

namespace {

double cpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct CpuClock {
  double thread0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
  double process0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
  void report(benchmark::State& state, double frames) const {
    if (frames <= 0) return;
    state.counters["mainCpuMs"] = (cpuMs(CLOCK_THREAD_CPUTIME_ID) - thread0) / frames;
    state.counters["processCpuMs"] = (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0) / frames;
  }
};

// Time-trial level 1 as the menus leave it, some seconds in, so that traffic is spread out.
// The mission dialog stays up unless `driving`: then it is closed with its OK, as a player
// does before the first metre, and the clock runs.
std::unique_ptr<engine::World> levelWorld(benchmark::State& state, int mode, int level, bool driving) {
  engine::Log::setQuiet(true);
  auto world = std::make_unique<engine::World>();
  app::Options opts;
  opts.scenario = "bench";  // a fresh store in memory
  if (!app::setUp(*world, opts)) {
    state.SkipWithError("the game does not set up");
    return nullptr;
  }
  world->store().SetInt("SelectedMode", mode);
  world->store().SetInt("CurrentLevel" + std::to_string(mode), level);
  world->screenSize = {1280, 720};
  world->LoadScene("GamePlay");
  world->frame(1.0 / 60);
  if (world->sceneName() != "GamePlay") {
    state.SkipWithError(world->lastSceneError().c_str());
    return nullptr;
  }
  if (driving) {
    engine::SceneObject* ok = world->findPath("Canvas/HUD/ObjectiveDialog/OK");
    if (ok == nullptr) {
      state.SkipWithError("no OK on the mission dialog");
      return nullptr;
    }
    world->queuePointer({engine::PointerEvent::Click, ok, {0, 0}, {0, 0}});
    world->frame(1.0 / 60);
    const engine::SceneObject* dialog = world->findPath("Canvas/HUD/ObjectiveDialog");
    if (dialog == nullptr || dialog->activeInHierarchy()) {
      state.SkipWithError("the mission dialog does not close");
      return nullptr;
    }
  }
  return world;
}

std::unique_ptr<engine::World> timeTrialLevel1(benchmark::State& state, bool driving = false) {
  return levelWorld(state, 2, 1, driving);
}

// A second town beside the first, past the fog: objects the camera cannot see.
bool doubleTheTown(engine::World& world) {
  engine::SceneObject* copy = world.Instantiate("Town");
  if (copy == nullptr) return false;
  copy->transform().setPosition(copy->transform().position() + engine::Vec3(2400, 0, 0));
  return true;
}

void drawFrames(benchmark::State& state, engine::World& world, frontend::Renderer& renderer, int w, int h) {
  for (int i = 0; i < 120; ++i) world.frame(1.0 / 60);
  world.screenSize = {static_cast<float>(w), static_cast<float>(h)};
  const CpuClock clock;
  double drawCpu = 0;
  for (auto _ : state) {
    world.frame(1.0 / 60);
    const double t0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    renderer.draw(world, engine::ui::layout(world, {static_cast<float>(w), static_cast<float>(h)}), w, h);
    glFinish();  // llvmpipe draws when asked to finish; count the pixels, not just the calls
    drawCpu += cpuMs(CLOCK_THREAD_CPUTIME_ID) - t0;
  }
  clock.report(state, static_cast<double>(state.iterations()));
  // The main thread's share spent laying out and submitting the frame, the game's step aside.
  state.counters["drawMainCpuMs"] = drawCpu / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["drawCalls"] = renderer.stats().drawCalls;
  state.counters["staticTris"] = renderer.stats().staticTriangles;
  state.counters["staticTooSmall"] = renderer.stats().staticTooSmall;
  state.counters["staticDraws"] = renderer.stats().staticBlocks;
  state.counters["staticHidden"] = renderer.stats().staticHidden;
  state.counters["hiddenMeshes"] = renderer.stats().hiddenMeshes;
  state.counters["meshes"] = renderer.stats().meshes - renderer.stats().staticBlocks;
  state.counters["objects"] = static_cast<double>(world.objectCount());
}

void BM_TimeTrialLevel1Drawn(benchmark::State& state) {
  auto window = openHidden(state);
  if (!window) return;
  auto world = timeTrialLevel1(state, state.range(4) != 0);
  if (!world) return;
  frontend::Renderer renderer;
  renderer.setRenderScale(static_cast<float>(state.range(2)) / 100.0f);
  renderer.scene().setHideBehindWalls(state.range(3) != 0);
  drawFrames(state, *world, renderer, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  state.SetLabel(window->glVersion());
}
// Width, height, render scale in percent, whether scenery behind the nearest walls is left
// out (as the game does; 0 shows what that saves), and whether the mission dialog has been
// closed (1: the frame of driving; 0: the frame earlier figures were taken with).
BENCHMARK(BM_TimeTrialLevel1Drawn)
    ->Args({1280, 720, 100, 1, 0})
    ->Args({1280, 720, 75, 1, 0})
    ->Args({1280, 720, 50, 1, 0})
    ->Args({320, 180, 100, 1, 0})
    ->Args({1280, 720, 100, 0, 0})
    ->Args({320, 180, 100, 0, 0})
    ->Args({1280, 720, 100, 1, 1})
    ->Args({320, 180, 100, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// The HUD alone, over the frame the scene left, while driving time-trial level 1: what its
// layout, its draw lists and its pixels cost the main thread and the process.
void BM_TimeTrialLevel1Hud(benchmark::State& state) {
  auto window = openHidden(state);
  if (!window) return;
  auto world = timeTrialLevel1(state, true);
  if (!world) return;
  frontend::UIRenderer hud;
  const auto w = static_cast<int>(state.range(0));
  const auto h = static_cast<int>(state.range(1));
  for (int i = 0; i < 120; ++i) world->frame(1.0 / 60);
  world->screenSize = {static_cast<float>(w), static_cast<float>(h)};
  glViewport(0, 0, w, h);
  double mainMs = 0, processMs = 0;
  for (auto _ : state) {
    world->frame(1.0 / 60);
    const double t0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    const double p0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    hud.draw(*world, engine::ui::layout(*world, {static_cast<float>(w), static_cast<float>(h)}), w, h, 1.0f, {-1, -1});
    glFinish();
    mainMs += cpuMs(CLOCK_THREAD_CPUTIME_ID) - t0;
    processMs += cpuMs(CLOCK_PROCESS_CPUTIME_ID) - p0;
  }
  const double n = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["hudMainCpuMs"] = mainMs / n;
  state.counters["hudProcessCpuMs"] = processMs / n;
  hud.measurePixels(true);
  hud.draw(*world, engine::ui::layout(*world, {static_cast<float>(w), static_cast<float>(h)}), w, h, 1.0f, {-1, -1});
  const frontend::UIRenderer::Stats s = hud.stats();
  state.counters["draws"] = s.draws;
  state.counters["vertices"] = s.vertices;
  state.counters["shadedKpx"] = s.shadedPixels / 1000;      // every triangle's area, overdraw counted
  state.counters["texturedKpx"] = s.texturedPixels / 1000;  // of which read the glyph atlas or a picture
}
BENCHMARK(BM_TimeTrialLevel1Hud)
    ->Args({1280, 720})
    ->Args({320, 180})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The frame's part that is not drawing, as the window's loop runs it (the step and the
// screen's layout): the mission dialog closed and the throttle held, in time-trial level 1
// (the town's traffic), free-mission level 3 (passengers at the stops) and level 4 (the
// hotel's valet and the walk from the bus).
void BM_LevelStep(benchmark::State& state) {
  auto world = levelWorld(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true);
  if (!world) return;
  const auto frame = [&] {
    world->input().setAxis("Vertical", 1);
    world->frame(1.0 / 60);
    benchmark::DoNotOptimize(engine::ui::layout(*world, world->screenSize));
  };
  for (int i = 0; i < 120; ++i) frame();
  const CpuClock clock;
  for (auto _ : state) frame();
  clock.report(state, static_cast<double>(state.iterations()));
  state.counters["objects"] = static_cast<double>(world->objectCount());
}
// Mode (1 free mission, 2 time trial), level; ten seconds of play, well inside the clock.
BENCHMARK(BM_LevelStep)
    ->Args({2, 1})
    ->Args({1, 3})
    ->Args({1, 4})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600)
    ->Repetitions(3);

// The way the guide arrow and the map ask for twice a frame (the player, the next target,
// the route along the roads), in time-trial level 1.
void BM_GuideWay(benchmark::State& state) {
  auto world = levelWorld(state, 2, 1, true);
  if (!world) return;
  for (auto _ : state) benchmark::DoNotOptimize(engine::guide::find(*world, "Player"));
}
BENCHMARK(BM_GuideWay)->Unit(benchmark::kMicrosecond);

void BM_TimeTrialLevel1TownDoubled(benchmark::State& state) {
  auto window = openHidden(state);
  if (!window) return;
  auto world = timeTrialLevel1(state);
  if (!world) return;
  if (!doubleTheTown(*world)) {
    state.SkipWithError("the town does not instantiate");
    return;
  }
  frontend::Renderer renderer;
  drawFrames(state, *world, renderer, 1280, 720);
}
BENCHMARK(BM_TimeTrialLevel1TownDoubled)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Hiding scenery behind the nearest walls must not change a pixel: the camera is put at
// every junction of the town's streets, looking each way along them, and each view drawn
// with and without it. Reports the differing pixels (0 expected) and what was hidden.
void BM_HiddenWallsChangeNoPixel(benchmark::State& state) {
  auto window = openHidden(state);
  if (!window) return;
  // With BUSGAME_VIEWS_DIR set, each view is also written there as a picture, so that two
  // builds of the renderer can be compared view by view; the mission dialog is closed then,
  // or it would cover the middle of every picture.
  const char* dumpDir = std::getenv("BUSGAME_VIEWS_DIR");
  const bool dump = dumpDir != nullptr && *dumpDir != 0;
  auto world = timeTrialLevel1(state, dump);
  if (!world) return;
  const auto cameras = world->componentsOf<engine::Camera>();
  const auto* roads = world->findObjectOfType<engine::RoadNetwork>();
  if (cameras.empty() || roads == nullptr) {
    state.SkipWithError("no camera or no road network");
    return;
  }
  engine::Transform& eye = (*cameras.begin())->transform();
  constexpr int w = 640, h = 360;
  frontend::Renderer renderer;
  std::vector<unsigned char> with(static_cast<std::size_t>(w * h * 4)), without(with.size()), before(with.size());
  double differing = 0, unsteady = 0, views = 0, hidden = 0, hiddenMeshes = 0, trianglesWith = 0, trianglesWithout = 0;
  const auto draw = [&](bool hide, std::vector<unsigned char>& into) {
    renderer.scene().setHideBehindWalls(hide);
    renderer.draw(*world, engine::ui::layout(*world, {w, h}), w, h);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, into.data());
    return renderer.stats();
  };
  for (auto _ : state) {
    for (std::size_t n = 0; n + 1 < roads->nodes.size(); n += 2)
      for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f, 45.0f}) {
        eye.setPosition({roads->nodes[n], 4.5f, roads->nodes[n + 1]});
        eye.setEulerAngles({8, yaw, 0});
        draw(false, before);
        const auto on = draw(true, with);
        const auto off = draw(false, without);
        hidden += on.staticHidden;
        hiddenMeshes += on.hiddenMeshes;
        trianglesWith += on.staticTriangles;
        trianglesWithout += off.staticTriangles;
        // A few pixels change from one draw to the next whatever is hidden (the police
        // cars' light bars flash by the clock): only those the same in both plain draws count.
        for (std::size_t i = 0; i < with.size(); ++i) {
          differing += with[i] != without[i] && before[i] == without[i] ? 1 : 0;
          unsteady += before[i] != without[i] ? 1 : 0;
        }
        if (dump) {
          std::string error;
          const std::string path = std::string(dumpDir) + "/view" + std::to_string(static_cast<int>(views)) + ".png";
          if (!frontend::writePng(path, w, h, with, error)) state.SkipWithError(error.c_str());
        }
        views += 1;
      }
  }
  state.counters["views"] = views;
  state.counters["differingBytes"] = differing;
  state.counters["unsteadyBytes"] = unsteady;
  state.counters["hiddenPerView"] = hidden / views;
  state.counters["hiddenMeshesPerView"] = hiddenMeshes / views;
  state.counters["staticTrisWith"] = trianglesWith / views;
  state.counters["staticTrisWithout"] = trianglesWithout / views;
}
BENCHMARK(BM_HiddenWallsChangeNoPixel)->Unit(benchmark::kMillisecond)->Iterations(1);

// The game's own cold start to its first drawn frame, step by step, in this process: as the
// game does, the driver is loaded and the font rasterised on workers, the game sets up and
// loads the level on a third while this thread opens the window and builds the renderer, and
// the first step and draw follow the join. The driver stays loaded after the first start, as
// it would in a game that had opened a window before; BM_GameColdStartToFirstSwap measures a
// start of the executable itself.
void BM_TimeTrialLevel1ColdStart(benchmark::State& state) {
  // Main-thread CPU of each step, to tell what the game's start costs from the driver's.
  double window = 0, renderer = 0, waited = 0, step = 0, frame = 0, process = 0, wall = 0;
  for (auto _ : state) {
    const double t0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    const double p0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const double w0 = cpuMs(CLOCK_MONOTONIC);
    frontend::GlWindow::preloadDriver();
    frontend::TextMetrics::buildDefaultEarly();
    std::unique_ptr<engine::World> world;
    bool prepared = false;
    engine::Log::setQuiet(true);
    frontend::Alongside preparing([&] {
      world = std::make_unique<engine::World>();
      app::Options opts;
      opts.scenario = "bench";  // a fresh store in memory
      if (!app::setUp(*world, opts)) return;
      world->store().SetInt("SelectedMode", 2);
      world->store().SetInt("CurrentLevel2", 1);
      world->screenSize = {1280, 720};
      world->LoadScene("GamePlay");
      world->loadRequestedScene();
      prepared = world->sceneName() == "GamePlay";
    });
    auto w = openHidden(state);
    if (!w) return;
    const double t1 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    auto r = std::make_unique<frontend::Renderer>();
    const double t2 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    preparing.join();
    if (!prepared) {
      state.SkipWithError("time-trial level 1 does not load");
      return;
    }
    const double t3 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    world->frame(1.0 / 60);
    const double t4 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    r->draw(*world, engine::ui::layout(*world, {1280, 720}), 1280, 720);
    glFinish();
    const double t5 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    process += cpuMs(CLOCK_PROCESS_CPUTIME_ID) - p0;
    wall += cpuMs(CLOCK_MONOTONIC) - w0;
    window += t1 - t0;
    renderer += t2 - t1;
    waited += t3 - t2;
    step += t4 - t3;
    frame += t5 - t4;
    state.PauseTiming();  // the teardown is no part of a start
    r.reset();
    world.reset();
    w.reset();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["mainCpuMs"] = (window + renderer + waited + step + frame) / n;
  state.counters["processCpuMs"] = process / n;  // every thread's, the workers' and the driver's included
  state.counters["wallMs"] = wall / n;
  state.counters["windowMs"] = window / n;      // SDL's video, the window, the GL context
  state.counters["rendererMs"] = renderer / n;  // shaders, meshes, font atlas
  state.counters["joinMs"] = waited / n;        // taking over the loaded level
  state.counters["firstStepMs"] = step / n;     // the scene's Start and its first step
  state.counters["firstDrawMs"] = frame / n;    // scenery upload and the driver's shader variants
}
BENCHMARK(BM_TimeTrialLevel1ColdStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

#ifdef BUSGAME_EXE
// The executable's own cold start to its first swap, read from the first line of its frame
// log (which counts from the process's start): time-trial level 1 at 1280x720 in a window.
// Argument 1 is a normal start, with the driver's shader cache as earlier runs left it; 0 a
// first-ever one, with an empty cache. Wall time counts from the process's start, which the
// kernel gives to 10 ms.
void BM_GameColdStartToFirstSwap(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const std::string dir = BUSGAME_BENCH_TMP;
  const std::string store = dir + "/coldstart.db", scenario = dir + "/coldstart.json", log = dir + "/coldstart.csv";
  {
    std::ofstream preset(scenario);
    preset << R"([{"store": {"SelectedMode": 2, "CurrentLevel2": 1, "SelectedBus": 1}}, {"frames": 1}])";
  }
  std::remove(store.c_str());
  const std::string game = BUSGAME_EXE;
  if (std::system(("'" + game + "' --headless --store '" + store + "' --scenario '" + scenario + "' >/dev/null 2>&1")
                      .c_str()) != 0) {
    state.SkipWithError("the store for the start cannot be made");
    return;
  }
  const bool cached = state.range(0) != 0;
  double main = 0, process = 0, wall = 0;
  for (auto _ : state) {
    std::string env;
    std::string cache;
    if (!cached) {
      char tmpl[] = "/tmp/busgame-shadercache.XXXXXX";
      if (mkdtemp(tmpl) == nullptr) {
        state.SkipWithError("no folder for an empty shader cache");
        return;
      }
      cache = tmpl;
      env = "MESA_SHADER_CACHE_DIR='" + cache + "' ";
    }
    std::remove(log.c_str());
    const int rc = std::system((env + "'" + game + "' --store '" + store +
                                "' --scene GamePlay --frames 1 --frame-log '" + log + "' >/dev/null 2>&1")
                                   .c_str());
    if (!cache.empty()) std::filesystem::remove_all(cache);
    std::ifstream in(log);
    std::string header, line;
    std::getline(in, header);
    std::getline(in, line);
    // frame,time_ms,interval_ms,render_scale,peak_kb,process_cpu_ms,threads: the main thread first
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string f; std::getline(split, f, ',');) fields.push_back(f);
    const auto mainAt = fields.size() > 6 ? fields[6].find('=') : std::string::npos;
    if (rc != 0 || mainAt == std::string::npos) {
      state.SkipWithError("the game did not draw its first frame");
      return;
    }
    wall += std::stod(fields[1]);
    process += std::stod(fields[5]);
    main += std::stod(fields[6].substr(mainAt + 1));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["mainCpuMs"] = main / n;
  state.counters["processCpuMs"] = process / n;
  state.counters["wallMs"] = wall / n;
}
BENCHMARK(BM_GameColdStartToFirstSwap)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
#endif

}  // namespace
