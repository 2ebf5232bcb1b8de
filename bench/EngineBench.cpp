// What the engine's own machinery costs a frame: dispatching Update to many components
// (against a bare loop of virtual calls over the same objects), a delayed call, a routine
// resuming, and loading a big scene. A steady frame must not touch the heap.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/EngineKinds.h"
#include "engine/Registry.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

// ---------------------------------------------------------------- heap counting
// Replaced for the whole benchmark binary; a relaxed counter costs next to nothing.

namespace {
std::atomic<std::size_t> g_allocations{0};
}

// The replacements pair malloc with free themselves; GCC cannot see that across them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {
using engine::Component;
using engine::World;

constexpr double kFrame = 1.0 / 60.0;

class Spinner : public Component {
 public:
  float angle = 0;
  void Update() override { angle += 1.5f; }
};

class Caller : public Component {
 public:
  long long ticks = 0;
  void Tick() { ++ticks; }
  static void describe(engine::Kind<Caller>& k) { k.op("Tick", &Caller::Tick); }
};

void registerBenchKinds() {
  static const bool done = [] {
    engine::registerEngineKinds();
    engine::Registry::instance().add<Spinner>("BenchSpinner");
    engine::Registry::instance().add<Caller>("BenchCaller");
    return true;
  }();
  (void)done;
}

// Allocations per iteration, for the counters.
class AllocationCount {
 public:
  AllocationCount() : from_(g_allocations.load()) {}
  double per(benchmark::State& state) const {
    return static_cast<double>(g_allocations.load() - from_) / static_cast<double>(state.iterations());
  }

 private:
  std::size_t from_;
};

// 10,000 objects with one Update each, as a busy level's scenery might have.
struct ManyUpdates {
  explicit ManyUpdates(int n) {
    registerBenchKinds();
    for (int i = 0; i < n; ++i) {
      engine::SceneObject& o = world.createObject("Spinner" + std::to_string(i));
      components.push_back(&o.AddComponent<Spinner>());
    }
    for (int i = 0; i < 3; ++i) world.frame(kFrame);  // Start runs and lists settle
  }
  World world;
  std::vector<Component*> components;
};

void BareLoop(const std::vector<Component*>& list) {
  for (Component* c : list) c->Update();
}

void BM_FrameWith10kUpdates(benchmark::State& state) {
  ManyUpdates scene(10000);
  // The bare loop over the same objects, timed here so that the ratio sits beside the figure.
  const int reps = 2000;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) {
    BareLoop(scene.components);
    benchmark::ClobberMemory();
  }
  const double bare = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;

  AllocationCount allocs;
  const auto t1 = std::chrono::steady_clock::now();
  for (auto _ : state) scene.world.frame(kFrame);
  const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count() /
                       static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = allocs.per(state);  // first: adding a counter allocates
  state.counters["bare_loop_us"] = bare * 1e6;
  state.counters["x_bare_loop"] = frame / bare;
}
BENCHMARK(BM_FrameWith10kUpdates)->Unit(benchmark::kMicrosecond);

void BM_BareVirtualLoop10k(benchmark::State& state) {
  ManyUpdates scene(10000);
  for (auto _ : state) {
    BareLoop(scene.components);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareVirtualLoop10k)->Unit(benchmark::kMicrosecond);

// A delayed call made and fired: a thousand a frame, so the frame's own cost spreads thin.
void BM_DelayedCallScheduledAndFired(benchmark::State& state) {
  registerBenchKinds();
  World world;
  auto& caller = world.createObject("Caller").AddComponent<Caller>();
  const std::string op = "Tick";
  constexpr int kCalls = 1000;
  for (int i = 0; i < kCalls; ++i) caller.Invoke(op, 0);
  world.frame(kFrame);
  AllocationCount allocs;
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) caller.Invoke(op, 0);
    world.frame(kFrame);
  }
  state.counters["allocs_per_frame"] = allocs.per(state);  // first: adding a counter allocates
  if (caller.ticks != static_cast<long long>(state.iterations() + 1) * kCalls) state.SkipWithError("calls were lost");
  state.counters["per_call"] = benchmark::Counter(
      static_cast<double>(kCalls), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DelayedCallScheduledAndFired)->Unit(benchmark::kMicrosecond);

engine::Routine WaitForever(long long* resumes) {
  for (;;) {
    co_await engine::WaitForSeconds{0};
    ++*resumes;
  }
}

// A timed routine's wait ending and the routine going on to its next wait.
void BM_RoutineWaitResumed(benchmark::State& state) {
  registerBenchKinds();
  World world;
  auto& owner = world.createObject("Owner").AddComponent<Caller>();
  constexpr int kRoutines = 1000;
  long long resumes = 0;
  for (int i = 0; i < kRoutines; ++i) owner.StartCoroutine(WaitForever(&resumes));
  world.frame(kFrame);
  AllocationCount allocs;
  for (auto _ : state) world.frame(kFrame);
  state.counters["allocs_per_frame"] = allocs.per(state);  // first: adding a counter allocates
  if (resumes != static_cast<long long>(state.iterations() + 1) * kRoutines) state.SkipWithError("resumes were lost");
  state.counters["per_resume"] = benchmark::Counter(
      static_cast<double>(kRoutines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineWaitResumed)->Unit(benchmark::kMicrosecond);

// A scene of 2,000 objects: 100 groups of 19 children, each a UI-ish object with two
// components, every tenth button bound to an operation on a sibling.
std::string BigScene() {
  std::string s = R"({"objects": [)";
  for (int g = 0; g < 100; ++g) {
    if (g) s += ",";
    s += R"({"name": "Group)" + std::to_string(g) + R"(", "position": [)" + std::to_string(g) +
         R"(, 0, 0], "children": [)";
    for (int c = 0; c < 19; ++c) {
      if (c) s += ",";
      const std::string name = "Item" + std::to_string(c);
      s += R"({"name": ")" + name + R"(", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [1, 1, 1],)";
      s += R"("components": [{"kind": "Image", "color": [1, 0.5, 0.25, 1], "fillAmount": 0.5},)";
      if (c % 10 == 9)
        s += R"({"kind": "Button", "onClick": ["Group)" + std::to_string(g) + R"(/Item0:AudioSource.Play"]}]})";
      else if (c == 0)
        s += R"({"kind": "AudioSource", "clip": "click", "volume": 0.8}]})";
      else
        s += R"({"kind": "Text", "text": "Mission )" + std::to_string(c) + R"(", "fontSize": 24}]})";
    }
    s += "]}";
  }
  return s + "]}";
}

void BM_Load2000ObjectScene(benchmark::State& state) {
  registerBenchKinds();
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "enginebench-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = tmpl;
  std::ofstream(dir / "Big.json") << BigScene();
  std::size_t objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>();
    world->setScenesDir(dir.string());
    state.ResumeTiming();
    engine::SceneLoader loader(*world);
    world->adopt(loader.loadScene("Big"));
    objects = world->objectCount();
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  if (objects != 2000) state.SkipWithError("the scene did not load whole");
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["file_kb"] = static_cast<double>(fs::file_size(dir / "Big.json")) / 1024.0;
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_Load2000ObjectScene)->Unit(benchmark::kMillisecond);

}  // namespace
