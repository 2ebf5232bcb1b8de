// What walking drivers cost: one frame of a bus world (a ground, four buses, 300 static
// boxes, 150 triggers) with and without 20 walkers on their character controllers, each
// carrying its three trigger colliders and swinging its limbs, all pushed by one joystick.
// The difference between the two is what the walker layer adds to a frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/EngineKinds.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/GroundCollider.h"
#include "engine/physics/PhysicsKinds.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "kit/Joystick.h"
#include "kit/KitKinds.h"
#include "kit/Walker.h"

namespace {

using engine::Vec3;

constexpr double kFrame = 1.0 / 60;

// A linear congruential generator with a fixed seed, wrapping modulo 2^32. Each BusWorld makes its
// own, and the walkers draw nothing from it, so the scenery is the same with 0 walkers and with 20
// and their frame times can be compared.
struct Rng {
  unsigned s = 4242;
  float next(float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^24 give a fraction from 0 up to but not including 1; 24 bits is
    // also what a float holds exactly.
    return lo + (hi - lo) * static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  }
};

struct BusWorld {
  engine::World world;
  engine::Rigidbody* driven = nullptr;
  long long frame = 0;

  explicit BusWorld(int walkers) {
    // A BusWorld is built more than once in a process, at least once for each walker count, so
    // these registrations must bear being repeated.
    engine::registerEngineKinds();
    engine::registerPhysicsKinds();
    kit::registerKitKinds();
    world.own(engine::PhysicsWorld::attach(world));
    world.createObject("Ground").AddComponent<engine::GroundCollider>();
    Rng rng;
    for (int i = 0; i < 300; ++i) {
      auto& o = world.createObject("House" + std::to_string(i));
      o.transform().setPosition({rng.next(-200, 200), 4, rng.next(-200, 200)});
      // The strip where the buses and walkers start stays free of solid houses: an object with x
      // between -30 and 30 is left without a collider. Both coordinates are drawn before this
      // test, so skipping one does not shift the places of the later ones.
      if (o.transform().position().x > -30 && o.transform().position().x < 30) continue;
      o.AddComponent<engine::BoxCollider>().size = {8, 8, 8};
    }
    for (int i = 0; i < 150; ++i) {
      auto& o = world.createObject("Zone" + std::to_string(i));
      o.transform().setPosition({rng.next(-200, 200), 1.5f, rng.next(-200, 200)});
      auto& b = o.AddComponent<engine::BoxCollider>();
      b.size = {4, 3, 4};
      b.isTrigger = true;
    }
    for (int i = 0; i < 4; ++i) {
      auto& bus = world.createObject("Bus" + std::to_string(i));
      bus.transform().setPosition({-20.0f + 10.0f * static_cast<float>(i), 1.6f, -60});
      auto& box = bus.AddComponent<engine::BoxCollider>();
      box.size = {2.5f, 3, 12};
      auto& rb = bus.AddComponent<engine::Rigidbody>();
      rb.mass = 11000;
      if (i == 0) driven = &rb;
    }
    auto& canvas = world.createObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    auto& stick = world.createObject("Joystick", &canvas.transform());
    stick.AddComponent<engine::RectTransform>();
    auto& joystick = stick.AddComponent<kit::Joystick>();
    for (int i = 0; i < walkers; ++i) {
      auto& w = world.createObject("Walker" + std::to_string(i));
      // Rows of twenty, 2.5 apart: walker 0 stands at x -25, walker 19 at x 22.5, and walker 20
      // would begin a second row at z -17.
      w.transform().setPosition(
          {-25.0f + 2.5f * static_cast<float>(i % 20), 0, -20.0f + 3.0f * static_cast<float>(i / 20)});
      auto& rb = w.AddComponent<engine::Rigidbody>();
      rb.isKinematic = true;
      rb.useGravity = false;
      w.AddComponent<engine::CharacterController>();
      auto& walker = w.AddComponent<kit::Walker>();
      walker.joystick = &joystick;
      for (const char* limb : {"LegL", "LegR", "ArmR", "ArmL"})
        walker.limbs.push_back(&world.createObject(limb, &w.transform()).transform());
      // With a radius of 0.4 the three spheres overlap and reach from 0.05 below the walker's
      // origin to 1.7 above it.
      const float heights[] = {1.3f, 0.35f, 1.0f};
      for (float h : heights) {
        auto& t = world.createObject("Reach", &w.transform());
        t.transform().localPosition = Vec3(0, h, 0);
        auto& s = t.AddComponent<engine::SphereCollider>();
        s.radius = 0.4f;
        s.isTrigger = true;
      }
    }
    // Half a second of simulated time runs before any measuring, so bodies can settle. It also
    // leaves `frame` at 30 with "W" held since frame 0.
    for (int i = 0; i < 30; ++i) step();
  }

  // Every two seconds the joystick turns a quarter: the walkers wander, meet houses and buses.
  void step() {
    static const char* keys[] = {"W", "D", "S", "A"};
    engine::Input& in = world.input();
    // 120 frames of 1/60 s make the two seconds: frame 240 gives phase 2, "S", and frame 480 is
    // back at "W". All the keys are released before the next goes down, so just one is held at a
    // time.
    const long long phase = (frame / 120) % 4;
    if (frame % 120 == 0) {
      for (const char* k : keys) in.keyUp(k);
      in.keyDown(keys[phase]);
    }
    driven->AddForce({0, 0, 20000});
    world.frame(kFrame);
    ++frame;
  }
};

void BM_BusWorldFrame(benchmark::State& state) {
  // The world is built outside the timed loop, so only the steps are measured.
  BusWorld w(static_cast<int>(state.range(0)));
  for (auto _ : state) w.step();
  state.counters["walkers"] = static_cast<double>(state.range(0));
}

}  // namespace

// If a frame costs less than the 1/60 s it simulates, two measured seconds cover more than 120
// frames, enough to include a joystick turn.
BENCHMARK(BM_BusWorldFrame)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
