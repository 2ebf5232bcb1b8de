// A level-sized physics step, through our layer and through bare Bullet, so that what the
// layer adds on top of Bullet shows as a ratio rather than as a guess.
//
// Both worlds hold the same things: a ground, four buses on six ray-cast wheels each (one
// driven round a circle, three standing on their brakes), 20 kinematic traffic cars driven
// back and forth along lanes, 20 dynamic cars parked, 300 static boxes and 150 triggers, 40
// of which sit on the driven bus's circle.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/GroundCollider.h"
#include "engine/physics/PhysicsKinds.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "kit/KitKinds.h"
#include "kit/VehicleController.h"

namespace {

using engine::Vec3;

constexpr float kDt = 0.02f;
// The driven bus needs this long to reach its top speed, after which it holds one circle.
constexpr int kAccelerateSteps = 900;
// A little more than one lap at top speed, so the recorded circle closes.
constexpr int kLapSteps = 1700;
constexpr int kSettleSteps = 50;
constexpr int kStatics = 300;
constexpr int kTriggers = 150;
constexpr int kPathTriggers = 40;
constexpr int kMovers = 20;
constexpr int kParked = 20;

const Vec3 kCarSize{1.8f, 1.5f, 4.2f};
const Vec3 kTriggerOnPathSize{4, 3, 4};
constexpr float kCarMass = 1200;

// A fixed generator of our own, so that both worlds get the same scatter on every library.
struct Rng {
  std::uint32_t s = 12345;
  float next(float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  }
};

struct Box {
  Vec3 pos;
  Vec3 size;
};

struct Layout {
  std::vector<Box> statics;
  std::vector<Box> triggers;
};

// Scenery keeps clear of the driven bus's circle, of its start and of the car park and lanes
// further south, so that nothing but triggers ever lies in anyone's way.
Layout scatter(const std::vector<Vec3>& path) {
  Layout out;
  Rng rng;
  auto clearOfPath = [&](float x, float z) {
    for (const Vec3& p : path)
      if ((p.x - x) * (p.x - x) + (p.z - z) * (p.z - z) < 12 * 12) return false;
    return x * x + z * z > 15 * 15;
  };
  while (out.statics.size() < static_cast<std::size_t>(kStatics)) {
    const float x = rng.next(-300, 300), z = rng.next(-165, 300);
    const Vec3 size{rng.next(0.5f, 4), rng.next(1, 3), rng.next(0.5f, 4)};
    if (clearOfPath(x, z)) out.statics.push_back({{x, size.y / 2, z}, size});
  }
  for (int i = 0; i < kPathTriggers; ++i) {
    const Vec3& p = path[path.size() * static_cast<std::size_t>(i) / kPathTriggers];
    out.triggers.push_back({{p.x, kTriggerOnPathSize.y / 2, p.z}, kTriggerOnPathSize});
  }
  while (out.triggers.size() < static_cast<std::size_t>(kTriggers)) {
    const Vec3 size{rng.next(2, 10), rng.next(2, 5), rng.next(2, 10)};
    out.triggers.push_back({{rng.next(-300, 300), size.y / 2, rng.next(-300, 300)}, size});
  }
  return out;
}

Vec3 standingBusAt(int i) { return {-40.0f + 40.0f * static_cast<float>(i), 0.1f, -280}; }
Vec3 parkedCarAt(int i) {
  return {-90.0f + 20.0f * static_cast<float>(i % 10), kCarSize.y / 2, -240.0f - 10.0f * static_cast<float>(i / 10)};
}
// Back and forth over 300 m of lane at 8 m/s; a pure function of the step so both worlds agree.
Vec3 moverAt(int i, long long tick) {
  const float phase = std::fmod(15.0f * static_cast<float>(i) + 8.0f * kDt * static_cast<float>(tick), 600.0f);
  const float x = (phase < 300 ? phase : 600 - phase) - 150;
  return {x, kCarSize.y / 2, -190.0f - 6.0f * static_cast<float>(i % 5)};
}

// ================================================================ through our layer

void registerKinds() {
  engine::registerPhysicsKinds();
  kit::registerKitKinds();
}

struct EngineScene {
  EngineScene() {
    registerKinds();
    physics = engine::PhysicsWorld::attach(world);
    world.createObject("Ground").AddComponent<engine::GroundCollider>();
    for (int i = 0; i < 4; ++i) {
      auto& o = world.createObject("Bus" + std::to_string(i));
      o.transform().setPosition(i == 0 ? Vec3(0, 0.1f, 0) : standingBusAt(i - 1));
      auto& bus = o.AddComponent<kit::VehicleController>();
      if (i == 0) {
        driven = &bus;
        bus.throttleInput = 1;
        bus.steerInput = 1;
      } else {
        bus.processInput = false;
      }
    }
    for (int i = 0; i < kMovers + kParked; ++i) {
      const bool moving = i < kMovers;
      auto& o = world.createObject("Car" + std::to_string(i));
      o.transform().setPosition(moving ? moverAt(i, 0) : parkedCarAt(i - kMovers));
      o.AddComponent<engine::BoxCollider>().size = kCarSize;
      auto& rb = o.AddComponent<engine::Rigidbody>();
      rb.mass = kCarMass;
      rb.isKinematic = moving;
      if (moving) movers.push_back(&o);
    }
    for (int i = 0; i < kAccelerateSteps; ++i) step();
    std::vector<Vec3> path;
    for (int i = 0; i < kLapSteps; ++i) {
      step();
      if (i % 10 == 0) path.push_back(driven->transform().position());
    }
    const Layout layout = scatter(path);
    for (std::size_t i = 0; i < layout.statics.size(); ++i) {
      auto& o = world.createObject("Static" + std::to_string(i));
      o.transform().setPosition(layout.statics[i].pos);
      o.AddComponent<engine::BoxCollider>().size = layout.statics[i].size;
    }
    for (std::size_t i = 0; i < layout.triggers.size(); ++i) {
      auto& o = world.createObject("Trigger" + std::to_string(i));
      o.transform().setPosition(layout.triggers[i].pos);
      auto& b = o.AddComponent<engine::BoxCollider>();
      b.size = layout.triggers[i].size;
      b.isTrigger = true;
    }
    for (int i = 0; i < kSettleSteps; ++i) step();
  }

  void step() {
    ++tick;
    for (std::size_t i = 0; i < movers.size(); ++i)
      movers[i]->transform().setPosition(moverAt(static_cast<int>(i), tick));
    world.frame(kDt);
  }

  engine::World world;
  std::unique_ptr<engine::PhysicsWorld> physics;
  kit::VehicleController* driven = nullptr;
  std::vector<engine::SceneObject*> movers;
  long long tick = 0;
};

// ================================================================ bare Bullet

enum Group : int { kDynamic = 1, kStatic = 2, kKinematic = 4, kTrigger = 8 };

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }

// Solid ground only: not the bus itself, not trigger volumes, as our wheels see it.
class WheelCaster : public btVehicleRaycaster {
 public:
  WheelCaster(btDynamicsWorld& world, const btCollisionObject* self) : world_(world), self_(self) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
      Callback(const btVector3& a, const btVector3& b, const btCollisionObject* s)
          : ClosestRayResultCallback(a, b), self(s) {
        m_collisionFilterGroup = kDynamic;
        m_collisionFilterMask = kDynamic | kStatic | kKinematic;
      }
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
      }
      const btCollisionObject* self;
    } cb(from, to, self_);
    world_.rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }

 private:
  btDynamicsWorld& world_;
  const btCollisionObject* self_;
};

struct BareScene {
  struct Bus {
    btRigidBody* body = nullptr;
    std::unique_ptr<WheelCaster> caster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    bool driven = false;
  };
  struct Trigger {
    btPairCachingGhostObject* ghost = nullptr;
    std::vector<const btCollisionObject*> inside;
  };

  BareScene() {
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    dynamics.setGravity(btVector3(0, -9.81f, 0));
    addStatic(std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0), btVector3(0, 0, 0));
    for (int i = 0; i < 4; ++i) addBus(i == 0 ? Vec3(0, 0.1f, 0) : standingBusAt(i - 1), i == 0);
    for (int i = 0; i < kMovers + kParked; ++i) {
      const bool moving = i < kMovers;
      btRigidBody* rb = addBody(
          std::make_unique<btBoxShape>(bt(kCarSize / 2.0f)), moving ? 0 : kCarMass,
          btTransform(btQuaternion::getIdentity(), bt(moving ? moverAt(i, 0) : parkedCarAt(i - kMovers))), moving);
      if (moving) movers.push_back(rb);
    }
    for (int i = 0; i < kAccelerateSteps; ++i) step();
    std::vector<Vec3> path;
    for (int i = 0; i < kLapSteps; ++i) {
      step();
      if (i % 10 == 0) {
        // The bus's origin, not its centre of mass, so both worlds record the same circle.
        const btVector3 p = buses[0].body->getWorldTransform() * (-bt(kit::VehicleController().centerOfMass));
        path.emplace_back(p.x(), p.y(), p.z());
      }
    }
    const Layout layout = scatter(path);
    for (const Box& b : layout.statics) addStatic(std::make_unique<btBoxShape>(bt(b.size / 2.0f)), bt(b.pos));
    for (const Box& b : layout.triggers) addTrigger(b);
    for (int i = 0; i < kSettleSteps; ++i) step();
  }

  ~BareScene() {
    for (auto& o : objects) dynamics.removeCollisionObject(o.get());
  }
  BareScene(const BareScene&) = delete;
  BareScene& operator=(const BareScene&) = delete;

  void addStatic(std::unique_ptr<btCollisionShape> shape, const btVector3& at) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape.get());
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    dynamics.addCollisionObject(o.get(), kStatic, kDynamic);
    shapes.push_back(std::move(shape));
    objects.push_back(std::move(o));
  }

  void addTrigger(const Box& b) {
    auto shape = std::make_unique<btBoxShape>(bt(b.size / 2.0f));
    auto g = std::make_unique<btPairCachingGhostObject>();
    g->setCollisionShape(shape.get());
    g->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    g->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(b.pos)));
    dynamics.addCollisionObject(g.get(), kTrigger, kDynamic | kKinematic);
    triggers.push_back({g.get(), {}});
    shapes.push_back(std::move(shape));
    objects.push_back(std::move(g));
  }

  btRigidBody* addBody(std::unique_ptr<btCollisionShape> shape, float mass, const btTransform& at, bool kinematic) {
    btVector3 inertia(0, 0, 0);
    if (!kinematic) shape->calculateLocalInertia(mass, inertia);
    auto rb =
        std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape.get(), inertia));
    rb->setWorldTransform(at);
    rb->setInterpolationWorldTransform(at);
    rb->setSleepingThresholds(0.05f, 0.05f);
    if (kinematic) {
      rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      rb->setActivationState(DISABLE_DEACTIVATION);
      dynamics.addRigidBody(rb.get(), kKinematic, kDynamic | kTrigger);
    } else {
      dynamics.addRigidBody(rb.get(), kDynamic, kDynamic | kStatic | kKinematic | kTrigger);
    }
    btRigidBody* out = rb.get();
    shapes.push_back(std::move(shape));
    objects.push_back(std::move(rb));
    return out;
  }

  void addBus(const Vec3& origin, bool isDriven) {
    const kit::VehicleController tuning;
    auto compound = std::make_unique<btCompoundShape>(true);
    auto box = std::make_unique<btBoxShape>(bt(tuning.bodySize / 2.0f));
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), bt(tuning.bodyCenter - tuning.centerOfMass)),
                            box.get());
    shapes.push_back(std::move(box));
    Bus bus;
    bus.driven = isDriven;
    bus.body = addBody(std::move(compound), tuning.mass,
                       btTransform(btQuaternion::getIdentity(), bt(origin + tuning.centerOfMass)), false);
    bus.body->setDamping(0, tuning.angularDrag);
    bus.body->setActivationState(DISABLE_DEACTIVATION);
    bus.caster = std::make_unique<WheelCaster>(dynamics, bus.body);
    btRaycastVehicle::btVehicleTuning wheelTuning;
    bus.vehicle = std::make_unique<btRaycastVehicle>(wheelTuning, bus.body, bus.caster.get());
    bus.vehicle->setCoordinateSystem(0, 1, 2);
    const engine::SuspensionSetup& s = tuning.suspension;
    for (const kit::VehicleWheel& w : tuning.wheels) {
      const Vec3 mount = w.position + Vec3(0, s.restLength, 0) - tuning.centerOfMass;
      btWheelInfo& info = bus.vehicle->addWheel(bt(mount), btVector3(0, -1, 0), btVector3(-1, 0, 0), s.restLength,
                                                w.radius, wheelTuning, w.steer);
      info.m_suspensionStiffness = s.stiffness / tuning.mass;
      info.m_wheelsDampingCompression = s.damping / tuning.mass;
      info.m_wheelsDampingRelaxation = s.damping / tuning.mass;
      info.m_frictionSlip = s.friction;
      info.m_rollInfluence = s.rollInfluence;
      info.m_maxSuspensionTravelCm = s.maxTravel * 100;
      info.m_maxSuspensionForce = tuning.mass * 9.81f * 10;
    }
    buses.push_back(std::move(bus));
  }

  // What our bus asks of its wheels, in the plainest form: full throttle and the sharpest turn
  // the speed allows for the driven one, the brakes for the rest.
  void driveBus(Bus& bus) {
    const kit::VehicleController& t = busTuning;
    btRigidBody& rb = *bus.body;
    const btVector3 v = rb.getLinearVelocity();
    const float speed = v.dot(rb.getWorldTransform().getBasis().getColumn(2));
    const float top = t.maxSpeedForward / 3.6f;
    const float drive = bus.driven ? t.maxDriveForce * std::clamp((top - speed) / (0.15f * top), 0.0f, 1.0f) : 0;
    const float rolling = t.rollingResistance * t.mass * 9.81f / static_cast<float>(t.wheels.size());
    constexpr float rearZ = -2.7f, wheelbase = 6.0f;
    float limit = t.maxSteerAngle;
    if (speed * speed > 0.01f)
      limit = std::min(limit, std::atan(wheelbase * t.maxLateralAcceleration / (speed * speed)) * 57.29578f);
    const float turnRadius = bus.driven ? wheelbase / std::tan(limit / 57.29578f) : 0;
    for (std::size_t i = 0; i < t.wheels.size(); ++i) {
      const kit::VehicleWheel& w = t.wheels[i];
      const int wi = static_cast<int>(i);
      const float angle = w.steer && turnRadius != 0 ? std::atan2(w.position.z - rearZ, turnRadius - w.position.x) : 0;
      const float wheelDrive = w.drive ? drive : 0;
      const float brake = bus.driven ? (wheelDrive != 0 ? 0 : rolling) : t.maxBrakeForce;
      bus.vehicle->setSteeringValue(angle, wi);
      bus.vehicle->applyEngineForce(wheelDrive, wi);
      bus.vehicle->setBrake(brake * kDt, wi);
    }
    rb.applyCentralForce(-t.aeroDrag * v.length() * v);
    bus.vehicle->updateVehicle(kDt);
  }

  // Who is inside each trigger, from the contacts Bullet already found during the step.
  void overlapPass() {
    for (Trigger& t : triggers) {
      now.clear();
      btBroadphasePairArray& pairs = t.ghost->getOverlappingPairCache()->getOverlappingPairArray();
      for (int i = 0; i < pairs.size(); ++i) {
        btBroadphasePair* pair = dynamics.getPairCache()->findPair(pairs[i].m_pProxy0, pairs[i].m_pProxy1);
        if (pair == nullptr || pair->m_algorithm == nullptr) continue;
        manifolds.resize(0);
        pair->m_algorithm->getAllContactManifolds(manifolds);
        for (int m = 0; m < manifolds.size(); ++m) {
          const btPersistentManifold* pm = manifolds[m];
          bool touching = false;
          for (int c = 0; c < pm->getNumContacts() && !touching; ++c)
            touching = pm->getContactPoint(c).getDistance() <= 0;
          if (!touching) continue;
          const btCollisionObject* other = pm->getBody0() == t.ghost ? pm->getBody1() : pm->getBody0();
          if (std::find(now.begin(), now.end(), other) == now.end()) now.push_back(other);
        }
      }
      std::sort(now.begin(), now.end());
      for (const btCollisionObject* o : now)
        if (!std::binary_search(t.inside.begin(), t.inside.end(), o)) ++enters;
      for (const btCollisionObject* o : t.inside)
        if (!std::binary_search(now.begin(), now.end(), o)) ++exits;
      stays += now.size();
      t.inside.swap(now);
    }
  }

  void step() {
    ++tick;
    for (std::size_t i = 0; i < movers.size(); ++i)
      movers[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(moverAt(static_cast<int>(i), tick))));
    for (Bus& b : buses) driveBus(b);
    dynamics.stepSimulation(kDt, 0);
    for (Bus& b : buses)
      for (int i = 0; i < b.vehicle->getNumWheels(); ++i) b.vehicle->updateWheelTransform(i, false);
    overlapPass();
  }

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  btGhostPairCallback ghostPairs;
  const kit::VehicleController busTuning;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<Bus> buses;
  std::vector<btRigidBody*> movers;
  std::vector<Trigger> triggers;
  std::vector<const btCollisionObject*> now;
  btManifoldArray manifolds;
  std::size_t enters = 0, exits = 0, stays = 0;
  long long tick = 0;
};

// Built once: the warm-up laps cost seconds, and Google Benchmark calls each function several
// times while it settles on an iteration count. The worlds keep stepping in between, which
// is what a level does anyway.
EngineScene& engineScene() {
  static auto scene = std::make_unique<EngineScene>();
  return *scene;
}
BareScene& bareScene() {
  static auto scene = std::make_unique<BareScene>();
  return *scene;
}

double secondsPerBareStep(BareScene& bare, int steps) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) bare.step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / steps;
}

// One World frame of exactly one fixed step: the vehicles' FixedUpdate, the kinematic cars'
// moves and PhysicsWorld::fixedStep, which is what a frame of play pays for physics.
void BM_GamePlaySizedWorldStep(benchmark::State& state) {
  EngineScene& scene = engineScene();
  BareScene& bare = bareScene();
  // Bare steps on both sides of the timed loop, so a clock that drifts during the run
  // weighs on both halves of the ratio alike.
  double bareSeconds = secondsPerBareStep(bare, 250);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) scene.step();
  const double oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                             static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  bareSeconds = (bareSeconds + secondsPerBareStep(bare, 250)) / 2;
  // Untimed: stats() walks every record, and one sample could land between two triggers.
  std::size_t inside = 0;
  for (int i = 0; i < 100; ++i) {
    scene.step();
    inside += scene.physics->stats().triggerContacts;
  }
  const auto s = scene.physics->stats();
  state.counters["bodies"] = static_cast<double>(s.bodies);
  state.counters["static"] = static_cast<double>(s.staticColliders);
  state.counters["triggers"] = static_cast<double>(s.triggers);
  state.counters["inTrigger"] = static_cast<double>(inside) / 100;
  state.counters["busKmh"] = static_cast<double>(scene.driven->speed() * 3.6f);
  state.counters["bareUs"] = bareSeconds * 1e6;
  state.counters["ratio"] = oursSeconds / bareSeconds;
}
BENCHMARK(BM_GamePlaySizedWorldStep)->Unit(benchmark::kMicrosecond);

// The overhead ratio alone, measured so that a shared machine cannot skew it: short blocks
// of our steps and bare steps alternate, each pair gives one ratio, and the median of those
// is reported. A neighbour's burst then spoils a pair or two instead of one whole side.
void BM_PhysicsOverheadRatio(benchmark::State& state) {
  EngineScene& scene = engineScene();
  BareScene& bare = bareScene();
  constexpr int kBlock = 40;
  std::vector<double> ratios, ours, bares;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlock; ++i) scene.step();
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlock; ++i) bare.step();
    const auto t2 = std::chrono::steady_clock::now();
    const double a = std::chrono::duration<double>(t1 - t0).count();
    const double b = std::chrono::duration<double>(t2 - t1).count();
    ours.push_back(a / kBlock);
    bares.push_back(b / kBlock);
    ratios.push_back(a / b);
  }
  auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  state.counters["ratio"] = median(ratios);
  state.counters["oursUs"] = median(ours) * 1e6;
  state.counters["bareUs"] = median(bares) * 1e6;
  state.counters["pairs"] = static_cast<double>(ratios.size());
}
BENCHMARK(BM_PhysicsOverheadRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same world on Bullet alone: stepSimulation(0.02, 0), the wheels, the kinematic moves
// and a trigger enter / stay / exit pass.
void BM_SameWorldBareBullet(benchmark::State& state) {
  BareScene& bare = bareScene();
  const std::size_t staysBefore = bare.stays;
  for (auto _ : state) bare.step();
  const double inside = static_cast<double>(bare.stays - staysBefore) /
                        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  const btVector3 v = bare.buses[0].body->getLinearVelocity();
  state.counters["inTrigger"] = inside;
  state.counters["busKmh"] = static_cast<double>(v.length() * 3.6f);
  state.counters["objects"] = static_cast<double>(bare.dynamics.getNumCollisionObjects());
}
BENCHMARK(BM_SameWorldBareBullet)->Unit(benchmark::kMicrosecond);

}  // namespace
