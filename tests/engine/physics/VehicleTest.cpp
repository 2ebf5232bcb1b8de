// The bus on its wheels: pull-away, top speed, brakes, turning, staying upright, reset,
// reversing, the arcade tuning on a 15° ramp, and who publishes "BusSpeed".
#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/SettingsStore.h"
#include "engine/physics/GroundCollider.h"
#include "kit/KitKinds.h"
#include "kit/VehicleController.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::SceneObject;
using kit::VehicleController;

// Multiplying turns km/h into m/s, so 50 * kKmh is about 13.9; dividing a speed by it turns it
// back for the printed lines.
constexpr float kKmh = 1 / 3.6f;

class VehicleTest : public PhysicsFixture {
 protected:
  static void SetUpTestSuite() {
    // This function hides the fixture's own one, so the test kinds have to be registered here as
    // well.
    registerTestKinds();
    kit::registerKitKinds();
  }
  void SetUp() override {
    PhysicsFixture::SetUp();
    make("Ground").AddComponent<engine::GroundCollider>();
  }
  // By default the bus starts 0.3 m above the ground and drops onto its wheels, which is why most
  // tests let a second pass before they drive or measure.
  VehicleController& bus(const std::string& name = "Bus", Vec3 at = {0, 0.3f, 0}, float yaw = 0) {
    SceneObject& o = make(name, at);
    o.transform().setEulerAngles({0, yaw, 0});
    return o.AddComponent<VehicleController>();
  }
  // The helper above adds just the controller, so this relies on the body the controller supplies.
  // The tests call it after at least one step.
  static engine::Rigidbody& rb(VehicleController& v) { return *v.gameObject().GetComponent<engine::Rigidbody>(); }
  // Steps until `done` holds or `limit` seconds pass; the seconds it took.
  template <class F>
  float until(F&& done, float limit) {
    // The condition is checked before each step, so one that already holds returns 0. Running out
    // of time returns about the limit and raises no failure; callers that care compare the result
    // with a tighter bound.
    const float dt = world.time().fixedDeltaTime;
    float t = 0;
    while (t < limit && !done()) {
      steps(1);
      t += dt;
    }
    return t;
  }
  void reach(VehicleController& v, float kmh) {
    v.throttleInput = 1;
    // Gives up after 40 s and releases the pedal either way. A target of 0 is met at once unless
    // the bus is creeping backwards.
    until([&] { return v.speed() >= kmh * kKmh; }, 40);
    v.throttleInput = 0;
  }
  static float yawOf(const engine::Transform& t) {
    // Zero looks along +z and 90 along +x, within -180 to 180. Because of the jump at 180,
    // headings are compared through deltaAngle and not by subtraction.
    return std::atan2(t.forward().x, t.forward().z) * engine::math::kRad2Deg;
  }
};

TEST_F(VehicleTest, PullsAwayToFiftyInAboutTenSecondsAndKeepsToItsTopSpeed) {
  VehicleController& v = bus();
  seconds(1);
  ASSERT_NEAR(v.speed(), 0, 0.05f);
  EXPECT_NEAR(v.transform().position().y, 0, 0.05f);  // at rest its origin is on the road
  EXPECT_GT(v.transform().up().y, 0.999f);
  v.throttleInput = 1;
  // The limit of 30 s lies well above the 14 s accepted below, so a slow bus still yields a
  // measured time before it fails.
  const float t = until([&] { return v.speed() >= 50 * kKmh; }, 30);
  std::cout << "[ measured ] 0-50 km/h in " << t << " s\n";
  EXPECT_GE(t, 6);
  EXPECT_LE(t, 14);
  seconds(40);
  std::cout << "[ measured ] top speed " << v.speed() / kKmh << " km/h\n";
  // Allows 0.3 m/s, about 1 km/h, above the limit. The next check keeps the bus from passing by
  // being far too slow.
  EXPECT_LE(v.speed(), v.maxSpeedForward * kKmh + 0.3f);
  EXPECT_GT(v.speed(), 0.8f * v.maxSpeedForward * kKmh);
  EXPECT_GT(v.transform().up().y, 0.99f);
}

TEST_F(VehicleTest, BrakesFirmlyAndStraight) {
  VehicleController& v = bus();
  seconds(1);
  reach(v, 50);
  const Vec3 start = v.transform().position();
  const float heading = yawOf(v.transform());
  v.brakeInput = 1;
  const float t = until([&] { return v.speed() < 0.05f; }, 10);
  const float distance = glm::distance(v.transform().position(), start);
  std::cout << "[ measured ] 50-0 km/h in " << t << " s over " << distance << " m\n";
  EXPECT_LT(distance, 25);  // better than 4 m/s²
  // From 13.9 m/s, stopping within 9 m would take 13.9² / (2 * 9), or about 10.7 m/s².
  EXPECT_GT(distance, 9);   // no better than the tyres allow
  EXPECT_NEAR(engine::math::deltaAngle(heading, yawOf(v.transform())), 0, 2);
  seconds(2);
  EXPECT_NEAR(v.speed(), 0, 0.05f);  // and it holds
}

TEST_F(VehicleTest, FullLockTurnsRightOnACityBusCircle) {
  VehicleController& v = bus();
  seconds(1);
  v.steerInput = 1;
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  float turned = 0, last = yawOf(v.transform());
  for (int i = 0; i < 8000 && turned < 720; ++i) {
    // Crawl at walking pace, where the full lock is allowed.
    v.throttleInput = std::clamp((1.4f - v.speed()) * 0.5f, 0.0f, 1.0f);
    steps(1);
    const float yaw = yawOf(v.transform());
    turned += engine::math::deltaAngle(last, yaw);
    last = yaw;
    if (turned < 360) continue;  // measure the second lap, once the turn is steady
    // Kerb to kerb: the track of the outer front tyre (front left in a right turn).
    const Vec3 p = v.wheelSimulation().wheel(0).contactPoint;
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
  }
  ASSERT_GE(turned, 720) << "a right turn turns the heading clockwise";
  const float diameter = ((maxX - minX) + (maxZ - minZ)) / 2;
  std::cout << "[ measured ] kerb-to-kerb turning circle " << diameter << " m\n";
  EXPECT_NEAR(diameter, 22, 1.5f);
}

TEST_F(VehicleTest, StaysOnItsWheelsThroughTenSecondsOfFullLock) {
  struct Case {
    const char* name;
    float startKmh;
    float throttle;
    float steer;
  };
  const Case cases[] = {
      {"from rest, flat out, right", 0, 1, 1},
      {"from 50, flat out, left", 50, 1, -1},
      {"from 80, lifting off, right", 80, 0, 1},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VehicleController& v = bus(c.name, {x, 0.3f, 0});
    // Buses of successive cases start 200 m apart.
    x += 200;
    seconds(1);
    reach(v, c.startKmh);
    v.throttleInput = c.throttle;
    v.steerInput = c.steer;
    float lowest = 1;
    const float yaw0 = yawOf(v.transform());
    float turned = 0, last = yaw0;
    for (int i = 0; i < 500; ++i) {
      steps(1);
      // The height of the up vector is the cosine of the tilt, so the bound of 0.95 allows a lean
      // of about 18 degrees at the worst moment.
      lowest = std::min(lowest, v.transform().up().y);
      const float yaw = yawOf(v.transform());
      turned += engine::math::deltaAngle(last, yaw);
      last = yaw;
    }
    EXPECT_GT(lowest, 0.95f);
    // A left turn adds up to a negative angle and has steer -1, so -120 becomes 120 and one bound
    // serves both directions.
    EXPECT_GT(turned * c.steer, 90);  // it did turn, the way it was steered
    world.Destroy(v.gameObject());
    steps(1);
  }
}

// On its nose or tail the bus's forward axis is vertical and its x and z say nothing about the
// heading, so those two cases require the reset to find the heading some other way.
TEST_F(VehicleTest, ResetVehicleStandsItUprightWhereItIsKeepingItsHeading) {
  struct Case {
    const char* name;
    Vec3 euler;
    float heading;
  };
  const Case cases[] = {
      {"on its side", {0, 30, 95}, 30},
      {"on its roof", {0, 120, 180}, 120},
      {"on its nose", {90, -45, 0}, -45},
      {"on its tail", {-90, 200, 0}, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VehicleController& v = bus(c.name, {0, 3, 0});
    v.transform().setEulerAngles(c.euler);
    seconds(0.5f);
    // Makes sure the bus is still tipped over, since a reset of an upright one would prove little.
    ASSERT_LT(v.transform().up().y, 0.5f);
    const Vec3 before = v.transform().position();
    // Gives the reset some motion to remove, so that the zero velocity checked below means
    // something.
    rb(v).velocity = {1, 2, 3};
    v.ResetVehicle();
    // The reset raises the bus by 1.6 m from where it lay, and this is checked before any further
    // step can let it fall.
    EXPECT_NEAR(v.transform().position().y, before.y + 1.6f, 1e-4f);
    EXPECT_NEAR(v.transform().position().x, before.x, 1e-4f);
    EXPECT_GT(v.transform().up().y, 0.9999f);
    // A heading of 200 reads back as -160, and deltaAngle treats the two as the same.
    EXPECT_NEAR(engine::math::deltaAngle(yawOf(v.transform()), c.heading), 0, 0.5f);
    EXPECT_EQ(rb(v).velocity, Vec3(0, 0, 0));
    EXPECT_EQ(v.speed(), 0);
    seconds(3);
    EXPECT_GT(v.transform().up().y, 0.995f);  // dropped back onto its wheels
    EXPECT_NEAR(rb(v).velocity.y, 0, 0.05f);
    world.Destroy(v.gameObject());
    steps(1);
  }
}

TEST_F(VehicleTest, OnlyTheDrivenBusPublishesItsSpeedAsTheStepBegins) {
  VehicleController& a = bus("A", {0, 0.3f, 0});
  VehicleController& b = bus("B", {20, 0.3f, 0});
  b.processInput = false;
  seconds(1);
  // Both pedals are pressed, so the difference in speed can only come from processInput.
  a.throttleInput = b.throttleInput = 1;
  seconds(3);
  engine::SettingsStore& store = world.store();
  EXPECT_GT(a.speed(), 2);
  EXPECT_NEAR(b.speed(), 0, 0.05f);  // switched off, it ignores its pedal
  // Exact equality is meant: the stored number is the same one the controller reports, not a
  // second measurement.
  EXPECT_EQ(store.GetFloat("BusSpeed"), a.speed());
  // What is published is the speed going into the step, not the one coming out of it.
  const float after = glm::dot(rb(a).velocity, a.transform().forward());
  EXPECT_GT(after, a.speed());
  // The roles are swapped with both pedals still down, so publishing has to follow the flag and
  // not the bus that was first.
  a.processInput = false;
  b.processInput = true;
  seconds(2);
  EXPECT_GT(b.speed(), 1);
  EXPECT_EQ(store.GetFloat("BusSpeed"), b.speed());
}

TEST_F(VehicleTest, ReversesOnTheThrottleOnlyOnceItHasAllButStopped) {
  VehicleController& v = bus();
  seconds(1);
  v.throttleInput = -1;
  seconds(4);
  EXPECT_LT(v.speed(), -2);
  EXPECT_GE(v.speed(), -v.maxSpeedReverse * kKmh - 0.3f);
  EXPECT_LT(world.store().GetFloat("BusSpeed"), -2);
  // Forward at 30 km/h, the same pedal brakes it first and then backs it up.
  reach(v, 30);
  v.throttleInput = -1;
  float slowest = v.speed();
  const float stopped = until(
      [&] {
        slowest = std::min(slowest, v.speed());
        return v.speed() < 0.2f;
      },
      10);
  // Going from 30 km/h, about 8.3 m/s, to 0.2 within 4 s needs about 2 m/s² on average, more than
  // just rolling out would be expected to give.
  EXPECT_LT(stopped, 4);
  seconds(3);
  EXPECT_LT(v.speed(), -1);
}

TEST_F(VehicleTest, ArcadeTuningClimbsAFifteenDegreeRamp) {
  struct Case {
    const char* name;
    bool standingStart;  // on the slope itself, else driven onto a ramp from flat ground
  };
  const float slope = 15;
  // Unit vectors of the slope: up is about (0, 0.97, -0.26), square to its surface, and along is
  // about (0, 0.26, 0.97), leading uphill.
  const Vec3 up(0, std::cos(slope * engine::math::kDeg2Rad), -std::sin(slope * engine::math::kDeg2Rad));
  const Vec3 along(0, std::sin(slope * engine::math::kDeg2Rad), std::cos(slope * engine::math::kDeg2Rad));
  for (const Case& c : {Case{"standing start on the slope", true}, Case{"from the flat onto the ramp", false}}) {
    SCOPED_TRACE(c.name);
    // The ramps are left standing when a case ends, so each case gets its own strip of ground.
    const float x = c.standingStart ? 100.0f : -100.0f;
    // A 15° ramp whose foot is level with the ground at z = 10.
    SceneObject& ramp = make(std::string("Ramp ") + c.name);
    ramp.transform().setEulerAngles({-slope, 0, 0});
    // The box is placed by its centre: half its 300 m length up the slope from the foot and half
    // its 1 m thickness below the surface, which puts the lower edge of the top face at z = 10.
    ramp.transform().setPosition(Vec3(x, 0, 10) + along * 150.0f - up * 0.5f);
    box(ramp, {20, 1, 300});
    // Either 10 m up the slope and 0.3 m off its surface, or on flat ground with a 50 m run to the
    // foot.
    const Vec3 start = c.standingStart ? Vec3(x, 0, 10) + along * 10.0f + up * 0.3f : Vec3(x, 0.3f, -40);
    VehicleController& v = bus(c.name, start);
    if (c.standingStart) v.transform().setEulerAngles({-slope, 0, 0});
    v.maxSpeedForward = 150;
    v.maxDriveForce = 15000;
    v.maxBrakeForce = 35000;
    v.angularDrag = 0;
    // Holds the bus while it settles, so that on the slope it does not roll back before the
    // starting height is taken.
    v.brakeInput = 1;
    seconds(1);
    v.brakeInput = 0;
    const float y0 = v.transform().position().y;
    if (!c.standingStart) {
      reach(v, 30);
    }
    v.throttleInput = 1;
    seconds(8);
    const float climbed = v.transform().position().y - y0;
    std::cout << "[ measured ] " << c.name << ": climbed " << climbed << " m at " << v.speed() / kKmh << " km/h\n";
    // Six metres of height is about 23 m along a 15 degree slope.
    EXPECT_GT(climbed, 6);
    EXPECT_GT(v.speed(), 5);
    // A bus standing level would give cos 15° = 0.966, so passing 0.98 shows that it is lying
    // along the ramp.
    EXPECT_GT(glm::dot(v.transform().up(), up), 0.98f);
    world.Destroy(v.gameObject());
    steps(1);
  }
}

TEST_F(VehicleTest, TuningReachesTheRigidBodyAndAMissingBodyIsSupplied) {
  VehicleController& v = bus();
  steps(1);
  engine::Rigidbody& body = rb(v);
  EXPECT_NE(v.gameObject().GetComponent<engine::BoxCollider>(), nullptr);
  // Nothing in the test sets this mass, so it has to come from the controller's own default.
  EXPECT_EQ(body.mass, 11000);
  v.angularDrag = 0;  // as the arcade tracks set it
  v.mass = 9000;
  // The new values are plain field writes, and one step must be enough to carry them to the body.
  steps(1);
  EXPECT_EQ(body.angularDrag, 0);
  EXPECT_EQ(body.mass, 9000);
  EXPECT_TRUE(v.wheelSimulation().simulated());
}

TEST_F(VehicleTest, BadTuningIsReportedOnceAndTheBusStillDrives) {
  load(R"({"objects": [{"name": "Bus", "position": [0, 0.3, 0], "components": [{"kind": "VehicleController",
      "wheels": [{"position": [-1, 0.6, 3], "steer": true}, {"position": [1, 0.6, 3], "radius": 0, "steer": true},
                 {"position": [-1, 0.6, -3], "drive": true}, {"position": [1, 0.6, -3], "drive": true}],
      "suspension": {"stiffness": -5}}]}]})");
  // One wheel has radius 0 and the suspension a negative stiffness. The bus is expected to run on
  // the three remaining wheels, with both driven ones among them.
  auto& v = *world.findPath("Bus")->GetComponent<VehicleController>();
  seconds(1);
  v.throttleInput = 1;
  seconds(3);
  int reports = 0;
  for (const auto& e : errorsSinceStart())
    reports += e.find("object Bus, VehicleController: suspension.stiffness must be positive") != std::string::npos;
  // Four seconds of stepping have passed, so a report made on each step would give a far higher
  // count.
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(v.wheelSimulation().wheelCount(), 3u);
  EXPECT_GT(v.speed(), 2);
}

}  // namespace
}  // namespace physics_test
