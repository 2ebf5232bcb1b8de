// Agents on a small road network of their own: an L of two road boxes on the road layer,
// beside grass that is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/LookKinds.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/nav/NavKinds.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/PhysicsKinds.h"
#include "tests/engine/SceneContextFixture.h"

namespace {

using engine::NavMeshAgent;
using engine::NavWorld;
using engine::Vec3;

// Road A runs north from (0, 0) to (0, 100); road B east from (0, 100) to (100, 100). Both
// 12 m wide and on the road layer. The grass around them is not drivable.
std::string roads(const std::string& extra, bool secondRoadActive = true) {
  return R"({"objects": [
    {"name": "Grass", "scale": [40, 1, 40], "components": [{"kind": "MeshRenderer", "mesh": "plane"}]},
    {"name": "RoadA", "layer": 8, "position": [0, 0.02, 50], "scale": [12, 0.04, 112],
     "components": [{"kind": "MeshRenderer", "mesh": "box"}]},
    {"name": "RoadB", "layer": 8, "active": )" +
         std::string(secondRoadActive ? "true" : "false") + R"(, "position": [50, 0.02, 100], "scale": [112, 0.04, 12],
     "components": [{"kind": "MeshRenderer", "mesh": "box"}]})" +
         extra + "]}";
}

std::string car(const std::string& name, Vec3 at, float speed = 10) {
  return R"(, {"name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + "," + std::to_string(at.y) + "," +
         std::to_string(at.z) + R"(], "components": [{"kind": "NavMeshAgent", "speed": )" + std::to_string(speed) +
         R"(, "radius": 1.2}]})";
}

bool onRoad(const Vec3& p) {
  const bool a = std::abs(p.x) <= 6.05f && p.z >= -6.05f && p.z <= 106.05f;
  const bool b = p.x >= -6.05f && p.x <= 106.05f && std::abs(p.z - 100) <= 6.05f;
  return a || b;
}

class NavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::registerRenderKinds();
    engine::registerNavKinds();
    engine::registerPhysicsKinds();
    ctx.world().own(NavWorld::attach(ctx.world()));
  }
  void load(const std::string& json) { ASSERT_FALSE(ctx.adopt(json).empty()) << ctx.error(); }
  NavMeshAgent& agent(const std::string& path) { return ctx.component<NavMeshAgent>(path); }
  Vec3 at(const std::string& path) { return ctx.object(path).transform().position(); }
  NavWorld& nav() { return *NavWorld::of(ctx.world()); }
  enginetest::SceneContext ctx{0.02};
};

TEST_F(NavTest, DrivesRoundTheCornerOnTheRoadAndFacesItsWay) {
  load(roads(car("Car", {0, 0, 5})));
  ctx.frames(1);
  NavMeshAgent& a = agent("Car");
  ASSERT_TRUE(a.SetDestination({95, 0, 100}));
  // Planned at once: the whole way round the corner, not what is left of an old path.
  EXPECT_NEAR(a.remainingDistance(), 185, 8);
  ctx.frames(1);
  EXPECT_GT(a.remainingDistance(), 150);
  bool headedNorth = false;
  for (int i = 0; i < 40 * 50 && a.remainingDistance() >= 1; ++i) {
    ctx.frames(1);
    const Vec3 p = at("Car");
    ASSERT_TRUE(onRoad(p)) << "off the road at " << p.x << ", " << p.z;
    if (p.z > 30 && p.z < 70) headedNorth |= ctx.object("Car").transform().forward().z > 0.95f;
  }
  EXPECT_LT(a.remainingDistance(), 1);
  EXPECT_LT(glm::distance(at("Car"), Vec3(95, at("Car").y, 100)), 1.5f);
  EXPECT_TRUE(headedNorth);
  EXPECT_NEAR(at("Car").y, 0.04f, 0.15f);                      // on the road's top, not in the air
  EXPECT_GT(ctx.object("Car").transform().forward().x, 0.9f);  // faces east after the turn
}

TEST_F(NavTest, OncomingAgentsKeepClearOfEachOther) {
  load(roads(car("North", {0, 0, 5}) + car("South", {0, 0, 95})));
  ctx.frames(1);
  agent("North").SetDestination({0, 0, 95});
  agent("South").SetDestination({0, 0, 5});
  float closest = 1e9f;
  for (int i = 0; i < 20 * 50; ++i) {
    ctx.frames(1);
    closest = std::min(closest, glm::distance(at("North"), at("South")));
  }
  EXPECT_GT(closest, 2.0f);  // two radii of 1.2, give or take the crowd's push
  EXPECT_LT(agent("North").remainingDistance(), 1);
  EXPECT_LT(agent("South").remainingDistance(), 1);
}

TEST_F(NavTest, StopsForAnObstacleInTheWayThenEdgesRoundItWithoutTouchingIt) {
  load(roads(
      car("Car", {0, 0, 5}) +
      R"(, {"name": "Bus", "position": [0, 0, 50], "components": [{"kind": "NavMeshObstacle", "size": [2.5, 3, 12]}]})"));
  ctx.frames(1);
  agent("Car").SetDestination({0, 0, 100});
  // It arrives behind the bus and waits there.
  for (int i = 0; i < 15 * 50 && !(at("Car").z > 20 && glm::length(agent("Car").velocity()) < 0.2f); ++i) ctx.frames(1);
  const float waitedAt = at("Car").z;
  EXPECT_LT(waitedAt, 50 - 6 - 1.2f) << "drove into the bus";
  ctx.seconds(2.5);
  EXPECT_NEAR(at("Car").z, waitedAt, 0.3f) << "did not wait for the bus";
  // A bus that stays put is passed at walking pace, never through its body.
  bool touched = false;
  for (int i = 0; i < 25 * 50 && at("Car").z < 90; ++i) {
    ctx.frames(1);
    const Vec3 p = at("Car");
    touched |= std::abs(p.x) < 1.25f + 0.6f && std::abs(p.z - 50) < 6 + 0.6f;
  }
  EXPECT_FALSE(touched);
  EXPECT_GT(at("Car").z, 90);
}

TEST_F(NavTest, PauseHoldsTheTraffic) {
  load(roads(car("Car", {0, 0, 5})));
  ctx.frames(1);
  agent("Car").SetDestination({0, 0, 100});
  ctx.seconds(1);
  const Vec3 before = at("Car");
  ctx.setTimeScale(0);
  ctx.seconds(2);
  EXPECT_EQ(at("Car"), before);
  ctx.setTimeScale(1);
  ctx.seconds(1);
  EXPECT_GT(at("Car").z, before.z + 3);
}

TEST_F(NavTest, RoadsSwitchedOnLaterJoinTheMesh) {
  load(roads(car("Car", {0, 0, 5}), false));
  ctx.frames(1);
  EXPECT_LT(nav().pathLength({0, 0, 5}, {95, 0, 100}), 0);  // road B is not there yet
  ctx.object("RoadB").SetActive(true);
  EXPECT_GT(nav().pathLength({0, 0, 5}, {95, 0, 100}), 150);
  EXPECT_TRUE(agent("Car").SetDestination({95, 0, 100}));
}

TEST_F(NavTest, RoadMeshCollidersAreDrivenEitherWayTheyAreWound) {
  // A 12 x 100 m strip as two triangles: one wound as seen from above, one the other way.
  load(R"({"objects": [{"name": "Strip", "layer": 8, "components": [{"kind": "MeshCollider",
     "vertices": [[-6, 0.08, 0], [6, 0.08, 0], [6, 0.08, 100], [-6, 0.08, 100]],
     "triangles": [0, 3, 2, 0, 1, 2]}]},
     {"name": "Kerb", "components": [{"kind": "BoxCollider", "size": [1, 1, 100]}]}]})");
  EXPECT_NEAR(nav().pathLength({0, 0, 5}, {0, 0, 95}), 90, 0.5f);
  EXPECT_EQ(nav().stats().sources, 1);  // the kerb is not on the road layer
}

TEST_F(NavTest, AnAgentOffTheRoadSaysSoOnceAndStands) {
  load(roads(car("Lost", {60, 0, 40})));
  ctx.frames(1);
  agent("Lost").SetDestination({0, 0, 95});
  ctx.frames(50);
  EXPECT_EQ(at("Lost"), Vec3(60, 0, 40));
  int said = 0;
  for (const auto& l : ctx.log()) said += l.text.find("not on or near a road") != std::string::npos;
  EXPECT_EQ(said, 1);
}

TEST_F(NavTest, WithoutRoadsAnAgentStandsAndSaysSo) {
  load(R"({"objects": [{"name": "Car", "components": [{"kind": "NavMeshAgent"}]}]})");
  ctx.frames(1);
  EXPECT_FALSE(agent("Car").SetDestination({10, 0, 10}));
  EXPECT_TRUE(std::isinf(agent("Car").remainingDistance()) || agent("Car").remainingDistance() > 1e20f);
  ctx.frames(10);
  EXPECT_EQ(at("Car"), Vec3(0, 0, 0));
  EXPECT_TRUE(ctx.logged("no mesh"));
}

TEST_F(NavTest, AnAgentPlacedElsewhereDrivesOnFromThere) {
  load(roads(car("Car", {0, 0, 5})));
  ctx.frames(1);
  agent("Car").SetDestination({95, 0, 100});
  ctx.seconds(1);
  ctx.object("Car").transform().setPosition({60, 0, 100});
  ctx.frames(2);
  EXPECT_GT(at("Car").x, 59);
  ctx.seconds(6);
  EXPECT_LT(agent("Car").remainingDistance(), 1);
}

// A road far out beside the town's: left out by name, the rest still drives.
TEST_F(NavTest, ASurfaceFarOutIsLeftOutByNameAndTheRestDrives) {
  for (const char* far : {"1e38", "3e6"}) {
    SCOPED_TRACE(far);
    enginetest::SceneContext ctx(0.02);
    ctx.world().own(NavWorld::attach(ctx.world()));
    auto agent = [&ctx](const std::string& p) -> NavMeshAgent& { return ctx.component<NavMeshAgent>(p); };
    ASSERT_FALSE(
        ctx.adopt(
               roads(std::string(R"(, {"name": "FarRoad", "layer": 8, "position": [)") + far +
                     R"(, 0, 0], "scale": [12, 0.04, 12], "components": [{"kind": "MeshRenderer", "mesh": "box"}]})" +
                     car("Car", {0, 0, 5})))
            .empty())
        << ctx.error();
    ctx.frames(1);
    EXPECT_TRUE(agent("Car").SetDestination({0, 0, 95}));
    ctx.seconds(12);
    EXPECT_LT(agent("Car").remainingDistance(), 1);
    EXPECT_TRUE(ctx.logged("left out FarRoad"));
  }
}

// Values an agent cannot be driven with: one warning naming the object and field, a sound
// value instead, and the crowd keeps stepping (a radius of 1e6 used to hang it).
TEST_F(NavTest, UnsoundAgentValuesAreWarnedOnceAndReplaced) {
  struct Case {
    const char* field;
    const char* value;
    float fallback;
  };
  const Case cases[] = {{"speed", "-5", 0},   {"speed", "1e30", 100}, {"radius", "0", 1},
                        {"radius", "1e6", 1}, {"height", "-1", 1.6f}, {"acceleration", "0", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    enginetest::SceneContext ctx(0.02);
    ctx.world().own(NavWorld::attach(ctx.world()));
    auto agent = [&ctx](const std::string& p) -> NavMeshAgent& { return ctx.component<NavMeshAgent>(p); };
    ASSERT_FALSE(
        ctx.adopt(roads(std::string(
                            R"(, {"name": "Odd", "position": [0, 0, 5], "components": [{"kind": "NavMeshAgent", ")") +
                        c.field + "\": " + c.value + "}]}"))
            .empty())
        << ctx.error();
    ctx.frames(1);
    agent("Odd").SetDestination({0, 0, 60});
    ctx.frames(20);
    NavMeshAgent& a = agent("Odd");
    const float now = std::string(c.field) == "speed"    ? a.speed
                      : std::string(c.field) == "radius" ? a.radius
                      : std::string(c.field) == "height" ? a.height
                                                         : a.acceleration;
    EXPECT_FLOAT_EQ(now, c.fallback);
    int said = 0;
    for (const auto& l : ctx.log())
      said += l.text.find(std::string("Odd: NavMeshAgent.") + c.field) != std::string::npos;
    EXPECT_EQ(said, 1);
  }
}

// ---- lane traffic on a road plan: a crossroads of two 300 m streets ----

std::string crossroads(const std::string& extra) {
  return R"({"objects": [
    {"name": "NS", "layer": 8, "position": [0, 0.02, 0], "scale": [12, 0.04, 312], "components": [{"kind": "MeshRenderer", "mesh": "box"}]},
    {"name": "EW", "layer": 8, "position": [0, 0.02, 0], "scale": [312, 0.04, 12], "components": [{"kind": "MeshRenderer", "mesh": "box"}]},
    {"name": "Plan", "components": [{"kind": "RoadNetwork", "width": 12,
      "nodes": [0, 0, 0, 150, 0, -150, 150, 0, -150, 0], "edges": [0, 1, 0, 2, 0, 3, 0, 4]}]})" +
         extra + "]}";
}

std::string laneCar(const std::string& name, Vec3 at, float yaw) {
  return R"(, {"name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + ",0," + std::to_string(at.z) +
         R"(], "rotation": [0, )" + std::to_string(yaw) +
         R"(, 0], "components": [{"kind": "NavMeshAgent", "speed": 9, "acceleration": 5, "radius": 1.25}],
      "children": [{"name": "Body", "components": [{"kind": "BoxCollider", "enabled": false, "center": [0, 1, 0], "size": [1.8, 1.35, 4.4]}]}]})";
}

// Ground-plane boxes: how deep two of them overlap (separating axes).
struct Flat {
  engine::Vec2 c, f;
  float hl, hw;
};
Flat flat(const engine::SceneObject& o, float hl, float hw) {
  const Vec3 p = o.transform().position(), f = o.transform().forward();
  return {{p.x, p.z}, glm::normalize(engine::Vec2(f.x, f.z)), hl, hw};
}
float depth(const Flat& a, const Flat& b) {
  float d = 1e9f;
  for (engine::Vec2 ax : {a.f, engine::Vec2(a.f.y, -a.f.x), b.f, engine::Vec2(b.f.y, -b.f.x)}) {
    auto ext = [&ax](const Flat& x) {
      return std::abs(glm::dot(x.f, ax)) * x.hl + std::abs(glm::dot(engine::Vec2(x.f.y, -x.f.x), ax)) * x.hw;
    };
    d = std::min(d, ext(a) + ext(b) - std::abs(glm::dot(b.c - a.c, ax)));
  }
  return d;
}

// Two cars due at the crossroads at once, one turning across the other's way: they keep to
// the right-hand lane, one gives way, they never meet, and both arrive.
TEST_F(NavTest, LaneCarsKeepRightAndGiveWayAtAJunction) {
  load(crossroads(laneCar("North", {3, 0, -60}, 0) + laneCar("West", {60, 0, 3}, -90)));
  ctx.frames(1);
  EXPECT_TRUE(agent("North").SetDestination({-150, 0, 0}));  // left turn, across the other's way
  EXPECT_TRUE(agent("West").SetDestination({0, 0, -150}));   // left turn too
  float deepest = -1e9f, worstLane = 0;
  bool northArrived = false, westArrived = false;
  for (int i = 0; i < 40 * 50; ++i) {
    ctx.frames(1);
    deepest = std::max(deepest, depth(flat(ctx.object("North"), 2.2f, 0.9f), flat(ctx.object("West"), 2.2f, 0.9f)));
    const Vec3 n = at("North");
    if (n.z < -20) worstLane = std::max(worstLane, std::abs(n.x - 3));  // still on its first street
    northArrived |= agent("North").remainingDistance() < 1;
    westArrived |= agent("West").remainingDistance() < 1;
  }
  EXPECT_LT(deepest, 0);
  EXPECT_LT(worstLane, 0.1f);
  EXPECT_TRUE(northArrived);
  EXPECT_TRUE(westArrived);
}

// A bus standing in the lane: the car behind waits, still and clear of it, while a car comes
// the other way, and passes only once the other lane is clear for the whole pass.
TEST_F(NavTest, ALaneCarPassesAStandingBusOnlyWhenTheOtherLaneIsClear) {
  load(crossroads(
      laneCar("Car", {3, 0, -100}, 0) + laneCar("Oncoming", {-3, 0, 100}, 180) +
      R"(, {"name": "Bus", "position": [3, 0, -40], "components": [{"kind": "NavMeshObstacle", "center": [0, 1.5, 0], "size": [2.5, 3, 12]}]})"));
  ctx.frames(1);
  agent("Car").SetDestination({0, 0, 150});
  agent("Oncoming").SetDestination({0, 0, -150});
  float closest = 1e9f, oncomingWhenPassing = 1e9f;
  bool passed = false;
  for (int i = 0; i < 60 * 50; ++i) {
    ctx.frames(1);
    closest = std::min(closest, -depth(flat(ctx.object("Car"), 2.2f, 0.9f), flat(ctx.object("Bus"), 6, 1.25f)));
    if (at("Car").x < 1.5f && oncomingWhenPassing > 1e8f) oncomingWhenPassing = at("Oncoming").z;
    passed |= at("Car").z > -25;
  }
  EXPECT_GT(closest, 0.5f);             // never near touching the bus
  EXPECT_LT(oncomingWhenPassing, -55);  // the oncoming car was past before it pulled out
  EXPECT_TRUE(passed);
  EXPECT_LT(agent("Car").remainingDistance(), 1);
}

}  // namespace
