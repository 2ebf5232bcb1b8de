// Drawing cost of a town-sized scene with the offscreen OpenGL context (Mesa's llvmpipe
// where there is no GPU), the same scene stepped without drawing, and a cold start to the
// first drawn frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/HiddenWindow.h"
#include "engine/EngineKinds.h"
#include "engine/LookKinds.h"
#include "engine/SceneLoader.h"
#include "engine/UILayout.h"
#include "engine/World.h"
#include "frontend/Gl.h"
#include "frontend/GlWindow.h"
#include "frontend/Renderer.h"

namespace {

// The static initialiser runs the registration on the first call and later calls do nothing. That
// matters because each Town calls this, and the cold start benchmark builds a new Town per
// iteration.
void kindsOnce() {
  static const bool once = [] {
    engine::registerEngineKinds();
    engine::registerRenderKinds();
    return true;
  }();
  (void)once;
}

// About 300 objects: ground, a grid of buildings and props, a fleet of buses (some see-through),
// a camera, sun, sky and a HUD.
std::string townScene() {
  // This literal leaves the "objects" array open. Each object appended below therefore starts with
  // its own comma, and the canvas block closes both the array and the root.
  std::string s = R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 12, -60], "rotation": [12, 0, 0], "components": [{"kind": "Camera"}]},
    {"name": "Sun", "rotation": [40, 30, 0], "components": [{"kind": "Light"}, {"kind": "LensFlare"}]},
    {"name": "Env", "components": [{"kind": "Sky", "fogDensity": 0.006}]},
    {"name": "Ground", "scale": [30, 1, 30], "components": [{"kind": "MeshRenderer", "mesh": "plane"}]})";
  const char* const meshes[] = {"box", "cylinder", "sphere", "capsule"};
  int n = 0;
  // 16 x 16 = 256 props, 9 units apart, with x from -72 to 63 and z from 0 to 135. A column has 16
  // entries, a multiple of the four meshes, so the mesh depends on z alone: z = 0 is a box for
  // every x.
  for (int x = -8; x < 8; ++x)
    for (int z = 0; z < 16; ++z, ++n) {
      s += ",{\"name\": \"P" + std::to_string(n) + "\", \"position\": [" + std::to_string(x * 9) + ", 2, " +
           std::to_string(z * 9) +
           "], \"scale\": [3, 4, 3], \"components\": [{\"kind\": \"MeshRenderer\", \"mesh\": \"" + meshes[n % 4] +
           "\", \"materials\": [{\"color\": [0.7, 0.5, 0.4]}]}]}";
    }
  // Eight buses to a row, rows 25 units apart, every fifth one transparent. The + 4 puts them
  // between the props' columns: bus 10 is see-through at x = 2 * 9 - 36 + 4 = -14, z = 25, between
  // props at -18 and -9.
  for (int i = 0; i < 40; ++i) {
    const bool glass = i % 5 == 0;
    s += ",{\"name\": \"Bus" + std::to_string(i) + "\", \"position\": [" + std::to_string((i % 8) * 9 - 36 + 4) +
         ", 0, " + std::to_string((i / 8) * 25) + "], \"components\": [{\"kind\": \"MeshRenderer\", \"mesh\": \"bus\"" +
         (glass ? ", \"materials\": [{\"color\": [0.3, 0.6, 1, 0.4], \"transparent\": true}]" : "") + "}]}";
  }
  s += R"(,{"name": "Canvas", "components": [{"kind": "Canvas"}], "children": [
    {"name": "Race", "components": [{"kind": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [140, 180]},
                                    {"kind": "Image", "sprite": "rounded"}, {"kind": "EventTrigger"}]},
    {"name": "Brake", "components": [{"kind": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [140, 140]},
                                     {"kind": "Image", "sprite": "circle"}]},
    {"name": "Timer", "components": [{"kind": "RectTransform", "sizeDelta": [100, 100]},
                                     {"kind": "Image", "sprite": "circle", "fillMethod": 3, "fillAmount": 0.6}]},
    {"name": "Score", "components": [{"kind": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 60]},
                                     {"kind": "Text", "text": "Level 3   Passengers 12/20   Cash 4500", "fontSize": 26}]}]}]})";
  return s;
}

struct Town {
  engine::World world;
  Town() {
    // Must come before the load, since the scene text refers to its components by kind name.
    kindsOnce();
    engine::SceneLoader loader(world);
    world.adopt(loader.loadSceneText(townScene(), "town.json"));
    // Keep equal to the size the benchmarks pass to layout() and draw().
    world.screenSize = {1280, 720};
  }
  std::size_t objects() const { return world.objectCount(); }
};

void BM_TownDrawn(benchmark::State& state) {
  // Declared before the renderer so that it is destroyed after it, while the renderer's GL objects
  // may still need the context.
  auto window = openHidden(state);
  if (!window) return;
  Town town;
  frontend::Renderer renderer;
  for (auto _ : state) {
    town.world.frame(1.0 / 60);
    // Laid out after the frame, so the HUD reflects the state that step just produced.
    const auto layout = engine::ui::layout(town.world, {1280, 720});
    renderer.draw(town.world, layout, 1280, 720);
    glFinish();  // llvmpipe draws when asked to finish; count the pixels, not just the calls
  }
  state.counters["objects"] = static_cast<double>(town.objects());
  state.counters["drawCalls"] = renderer.stats().drawCalls;
  state.SetLabel(window->glVersion());
}
// Wall time, because llvmpipe rasterises on worker threads that the main thread's CPU time would
// miss.
BENCHMARK(BM_TownDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

// Needs no window or renderer. Frame and layout match BM_TownDrawn, so the difference between the
// two is roughly the cost of drawing.
void BM_TownSimulatedOnly(benchmark::State& state) {
  Town town;
  for (auto _ : state) {
    town.world.frame(1.0 / 60);
    benchmark::DoNotOptimize(engine::ui::layout(town.world, {1280, 720}));
  }
  state.counters["objects"] = static_cast<double>(town.objects());
}
BENCHMARK(BM_TownSimulatedOnly)->Unit(benchmark::kMillisecond);

// Window, context, shaders, meshes, font atlas, scene load and the first drawn frame.
void BM_ColdStartToFirstFrame(benchmark::State& state) {
  // Nothing pauses the timer, so destroying the renderer, town and window at the end of each pass
  // is counted too. Kind registration is paid at most once per process.
  for (auto _ : state) {
    auto window = openHidden(state);
    if (!window) return;
    Town town;
    frontend::Renderer renderer;
    town.world.frame(1.0 / 60);
    renderer.draw(town.world, engine::ui::layout(town.world, {1280, 720}), 1280, 720);
    glFinish();
  }
}
// A fixed five passes, so the library does not repeat this slow start while searching for an
// iteration count.
BENCHMARK(BM_ColdStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
