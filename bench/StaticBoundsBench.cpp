// A frame of the real GamePlay scene with the bus driving, with scenery bounds left out of the
// physics step against the old way of recomputing every static collider's bounds each step.
// Blocks of frames alternate between the two ways, each from the same start and with the same
// inputs, so both drive the same trajectory; the median of the block ratios is reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/Options.h"
#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/progress/GameplayScript.h"
#include "game/vehicle/VehicleStandardInput.h"
#include "sdk/AdNetwork.h"
#include "sdk/NativeAds.h"

namespace {

constexpr double kFrame = 0.02;  // one fixed step a frame
constexpr int kBlock = 60;

struct GamePlayDrive {
  GamePlayDrive() {
    engine::Log::setQuiet(true);
    app::Options opts;
    opts.scenario = "bench";  // a store in memory
    if (!app::setUp(world, opts)) throw std::runtime_error("no scenes");
    world.store().SetInt("SelectedMode", 1);
    world.store().SetInt("CurrentLevel1", 1);
    world.LoadScene("GamePlay");
    world.frame(kFrame);
    physics = engine::PhysicsWorld::of(world);
    bus = game::GameplayScript::SelectedVehicleCar.get();
    if (physics == nullptr || bus == nullptr) throw std::runtime_error("GamePlay did not start");
    start = bus->transform().position();
    heading = bus->transform().rotation();
  }
  // The same drive from the same place: full throttle on a gentle left-hand curve.
  double block(bool oldWay) {
    physics->setStaticBoundsEveryStep(oldWay);
    bus->transform().setPosition(start);
    bus->transform().setRotation(heading);
    auto* body = bus->GetComponent<engine::Rigidbody>();
    body->velocity = {0, 0, 0};
    body->angularVelocity = {0, 0, 0};
    auto* input = world.findObjectOfType<game::VehicleStandardInput>();
    input->SetRaceInput(1);
    input->SetSteerInput(-0.2f);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlock; ++i) world.frame(kFrame);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kBlock;
  }
  engine::World world;
  engine::PhysicsWorld* physics = nullptr;
  engine::SceneObject* bus = nullptr;
  engine::Vec3 start{0, 0, 0};
  engine::Quat heading{1, 0, 0, 0};
};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void BM_GamePlayFrameSceneryBounds(benchmark::State& state) {
  static auto drive = std::make_unique<GamePlayDrive>();
  std::vector<double> olds, news, ratios;
  for (auto _ : state) {
    const double o = drive->block(true);
    const double n = drive->block(false);
    olds.push_back(o);
    news.push_back(n);
    ratios.push_back(n / o);
  }
  const auto s = drive->physics->stats();
  state.counters["oldUs"] = median(olds) * 1e6;
  state.counters["newUs"] = median(news) * 1e6;
  state.counters["ratio"] = median(ratios);
  state.counters["static"] = static_cast<double>(s.staticColliders);
  state.counters["triggers"] = static_cast<double>(s.triggers);
  state.counters["boundsPerStep"] = static_cast<double>(s.boundsPerStep);
}
BENCHMARK(BM_GamePlayFrameSceneryBounds)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

namespace {

// The frame in which a native ad arrives, the slowest frame of the half second around it:
// what used to draw the ad's pictures there now only hands over pictures made before.
struct NativeArrival : engine::Component {
  std::shared_ptr<sdk::NativeAd> ad;
  void loaded(sdk::NativeAdLoader&, const sdk::NativeAdEventArgs& a) { ad = a.nativeAd; }
};

void BM_NativeAdArrivalFrame(benchmark::State& state) {
  static auto drive = std::make_unique<GamePlayDrive>();
  engine::World& world = drive->world;
  sdk::NetworkSettings s;
  s.latency = 0.25f;
  sdk::NetworkSettings::use(s);
  if (engine::Registry::instance().find("BenchNativeArrival") == nullptr)
    engine::Registry::instance().add<NativeArrival>("BenchNativeArrival");
  static NativeArrival* catcher = &world.createObject("NativeCatcher").AddComponent<NativeArrival>();
  sdk::AdNetwork::current();
  world.frame(1.0 / 60);
  for (auto _ : state) {
    auto loader = sdk::NativeAdLoader::create("unit-1", sdk::NativeAdType::Unified);
    loader->onNativeAdLoaded.subscribe(*catcher, &NativeArrival::loaded);
    loader->loadAd({});
    double slowest = 0;
    for (int i = 0; i < 30; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      world.frame(1.0 / 60);
      slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.SetIterationTime(slowest);
  }
  state.counters["picturesMade"] = static_cast<double>(sdk::nativePicturesMade());
}
BENCHMARK(BM_NativeAdArrivalFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);

}  // namespace
