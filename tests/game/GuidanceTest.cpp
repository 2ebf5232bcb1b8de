// What a new player is told in the real levels: why a level was lost, a warning before a
// closed road loses it, the guide arrow and caption along the roads, the distance to a bay,
// and where RESET puts the bus back.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Looks.h"
#include "engine/Object.h"
#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/world/Guide.h"
#include "engine/world/Wayfinding.h"
#include "game/missions/ExitCarScript.h"
#include "game/progress/GameCompleteScript.h"
#include "game/progress/GameplayScript.h"
#include "game/progress/StoredChoices.h"
#include "game/progress/TimeTrialScript.h"
#include "game/vehicle/VehicleNitro.h"
#include "game/vehicle/VehicleStandardInput.h"
#include "tests/RealScenesFixture.h"

namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

class GuidanceTest : public RealScenesFixture {
 public:  // the cases' steps below reach these
  void play(int mode, int level) {
    world.store().SetInt("SelectedMode", mode);
    world.store().SetInt("CurrentLevel" + std::to_string(mode), level);
    world.store().SetInt("SelectedBus", 1);
    load("GamePlay");
  }
  SceneObject& bus() { return *world.findPath("Cars/Bus1"); }
  void confirmBriefing() {
    world.queuePointer({engine::PointerEvent::Click, world.findPath("Canvas/HUD/ObjectiveDialog/OK"), {0, 0}, {0, 0}});
    run(0.1);
  }
  SceneObject& at(const std::string& path) {
    SceneObject* o = world.findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? *o : bus();
  }
  // The bus stands at `p` facing the way `o` faces.
  void place(const Vec3& p, const SceneObject& facing) {
    bus().transform().setPosition(p);
    bus().transform().setRotation(facing.transform().rotation());
  }
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) world.frame(kDt);
  }
  std::string text(const std::string& path) {
    const auto* t = at(path).GetComponent<engine::Text>();
    return t ? t->text : "";
  }
  bool active(const std::string& path) { return at(path).activeInHierarchy(); }
};

constexpr const char* kLevel1 = "LevelObjectives/Level1/Objectives/";

TEST_F(GuidanceTest, TheLevelFailedDialogSaysWhyTheLevelWasLost) {
  struct Case {
    const char* what;
    int mode, level;
    std::function<void(GuidanceTest&)> lose;
    const char* reason;
  } cases[] = {
      // Through the barrier of a closed branch.
      {"wrong way", 1, 1,
       [](GuidanceTest& t) {
         SceneObject& w = t.at(std::string(kLevel1) + "WrongWay1");
         t.place(w.transform().position() + w.transform().forward() * 1.5f + Vec3(0, 0.5f, 0), w);
       },
       "Wrong way"},
      // Off a bank into the river.
      {"in the water", 1, 1,
       [](GuidanceTest& t) {
         t.bus().transform().setPosition(t.at("Environment/River/RiverFail").transform().position());
       },
       "In the water"},
      // The time trial's clock runs out.
      {"time up", 2, 1,
       [](GuidanceTest& t) {
         t.confirmBriefing();
         game::TimeTrialScript::currenttime = 0.05f;
       },
       "Time up"},
      // A smash whose revive offer runs out untouched.
      {"smashed", 3, 1, [](GuidanceTest& t) { t.at("Canvas/HUD/RevivePanel").SetActive(true); }, "Smashed"},
      // Off the deck of arcade track 10 into the sea: told, not silently restarted.
      {"fell off the track", 3, 10,
       [](GuidanceTest& t) {
         t.bus().transform().setPosition(t.at("HurdleTracks/Track10/Sea/Water").transform().position());
       },
       "You fell off the track"},
  };
  for (const Case& c : cases) {
    play(c.mode, c.level);
    c.lose(*this);
    run(8);
    EXPECT_TRUE(active("Canvas/HUD/GameFailDialog")) << c.what;
    EXPECT_EQ(text("Canvas/HUD/GameFailDialog/Reason"), c.reason) << c.what;
  }
}

// A player who turned into a closed branch is warned from the junction's edge all the way
// to the barrier while heading in, and the warning goes when they turn back; only driving
// through the barrier loses the level.
TEST_F(GuidanceTest, AClosedBranchWarnsBeforeItFails) {
  play(1, 1);
  SceneObject& barrier = at(std::string(kLevel1) + "WrongWay1");
  const Vec3 p = barrier.transform().position();
  const Vec3 in = barrier.transform().forward();
  const std::string warning = "Canvas/HUD/WrongWayWarning";
  EXPECT_FALSE(active(warning));

  // From the junction's edge (the barrier stands 60 m into the branch) to the barrier.
  for (float before : {58.0f, 30.0f, 12.0f}) {
    place(p - in * before + Vec3(0, 0.5f, 0), barrier);
    run(0.2);
    EXPECT_TRUE(active(warning)) << before << " m before the barrier";
    EXPECT_EQ(text(warning + "/Label"), "Wrong way \xE2\x80\x94 turn back");
    EXPECT_FALSE(game::GameplayScript::isGameComplete) << before << " m before the barrier";
  }
  // Turned round on the way out: no warning, nothing lost.
  place(p - in * 30.0f + Vec3(0, 0.5f, 0), barrier);
  bus().transform().setRotation(glm::angleAxis(engine::math::kPi, Vec3(0, 1, 0)) * barrier.transform().rotation());
  run(0.2);
  EXPECT_FALSE(active(warning)) << "facing back out";
  // Back in the junction: no warning.
  place(p - in * 70.0f + Vec3(0, 0.5f, 0), barrier);
  run(0.2);
  EXPECT_FALSE(active(warning));
  EXPECT_FALSE(game::GameplayScript::isGameComplete);

  // Through it: lost, for that reason, and the warning makes way for the dialog.
  place(p + in * 1.5f + Vec3(0, 0.5f, 0), barrier);
  run(6);
  EXPECT_TRUE(game::GameplayScript::isGameComplete);
  EXPECT_FALSE(active(warning));
  EXPECT_EQ(text("Canvas/HUD/GameFailDialog/Reason"), "Wrong way");
}

// Level 2, junction A3 (-300, -60): the route comes up from the south and turns right, east;
// the north arm is closed. A bus that swung wide into the corner and faces east, the way the
// arrow points, is on its way and is not warned; one that heads on north is, at the
// junction's edge. Nor is one whose nose sweeps across the arm's mouth while it turns the
// way the route goes, or any way out of the arm.
TEST_F(GuidanceTest, TheWarningIsForABusHeadingIntoTheClosedBranchOnly) {
  play(1, 2);
  const std::string warning = "Canvas/HUD/WrongWayWarning";
  auto* body = bus().GetComponent<engine::Rigidbody>();
  ASSERT_NE(body, nullptr);
  struct Case {
    const char* where;
    Vec3 p;
    float yaw;
    float turning;  // degrees a second, positive to the right
    bool warned;
  } cases[] = {
      {"in the north-east corner facing east", {-296, 0.5f, -48}, 90, 0, false},
      {"in the north-east corner facing east-north-east", {-296, 0.5f, -48}, 70, 0, false},
      {"at the north arm's edge heading north", {-298, 0.5f, -52}, 0, 0, true},
      {"at the north arm's edge heading north-north-east", {-298, 0.5f, -52}, 25, 0, true},
      {"at the arm's edge facing north, turning right as told", {-298, 0.5f, -52}, 0, 35, false},
      {"at the arm's edge facing north-north-east, turning right", {-298, 0.5f, -52}, 25, 35, false},
      {"at the arm's edge facing north-north-east, turning back into the arm", {-298, 0.5f, -52}, 25, -35, true},
      {"at the arm's edge heading north, wavering", {-298, 0.5f, -52}, 0, 5, true},
  };
  for (const Case& c : cases) {
    bus().transform().setPosition(c.p);
    bus().transform().setEulerAngles({0, c.yaw, 0});
    for (double t = 0; t < 0.2; t += kDt) {
      body->angularVelocity = {0, c.turning * engine::math::kDeg2Rad, 0};
      world.frame(kDt);
    }
    EXPECT_EQ(active(warning), c.warned) << c.where;
  }
}

// A bus that misses the turn at 60 km/h is warned over three seconds before it is through
// the barrier, and a driver who brakes after a reaction time stops short of it.
TEST_F(GuidanceTest, AWarningAt60KmHLeavesTimeToStop) {
  constexpr float kSpeed = 60 / 3.6f;
  const std::string warning = "Canvas/HUD/WrongWayWarning";
  for (bool brakes : {false, true}) {
    play(1, 1);
    SceneObject& barrier = at(std::string(kLevel1) + "WrongWay2");  // straight on at C3, north
    auto* body = bus().GetComponent<engine::Rigidbody>();
    auto* input = world.findObjectOfType<game::VehicleStandardInput>();
    ASSERT_TRUE(body && input);
    // Up column C past gate 1 in the right-hand lane, toward junction C3 (-60, -60).
    bus().transform().setPosition({-57, 0.5f, -110});
    bus().transform().setEulerAngles({0, 0, 0});
    double t = 0, warnedAt = -1, lostAt = -1;
    float furthest = -1e9f;
    for (; t < 12 && lostAt < 0; t += kDt) {
      const bool reacted = brakes && warnedAt >= 0 && t > warnedAt + 0.75;
      if (!reacted) {
        body->velocity = {0, body->velocity.y, kSpeed};
      } else {
        input->SetRaceInput(0);
        input->brakedown();
      }
      world.frame(kDt);
      if (warnedAt < 0 && active(warning)) warnedAt = t;
      if (game::GameplayScript::isGameComplete) lostAt = t;
      furthest = std::max(furthest, bus().transform().position().z);
    }
    ASSERT_GE(warnedAt, 0) << "warned at all";
    if (!brakes) {
      ASSERT_GE(lostAt, 0);
      EXPECT_GE(lostAt - warnedAt, 3.0) << "seconds from the warning to the fail";
    } else {
      EXPECT_LT(lostAt, 0) << "stopped short of the barrier";
      EXPECT_LT(furthest, barrier.transform().position().z - 6) << "the nose stays short of the barrier";
    }
  }
}

// 40 m short of junction C3 (-60, -60) of level 1, past gate 1, the next gate lies round the
// corner: the arrow points up the street toward the junction, not across the block at the
// gate, and the caption names the turn.
TEST_F(GuidanceTest, TheArrowFollowsTheStreetAndTheCaptionNamesTheTurn) {
  play(1, 1);
  SceneObject& gate1 = at(std::string(kLevel1) + "Gates/Gate1");
  place(gate1.transform().position() + Vec3(3, 0.5f, 0), gate1);
  run(0.1);
  place(gate1.transform().position() + Vec3(3, 0.5f, 60), gate1);
  run(0.1);
  engine::guide::Way way = engine::guide::find(world, "Player");
  ASSERT_NE(way.target, nullptr);
  ASSERT_EQ(way.target->gameObject().name, "Gate2");
  const Vec2 from{way.from.x, way.from.z};
  const Vec2 arrow = engine::guide::direction(way, 14);
  const Vec2 straight = glm::normalize(Vec2(way.to.x, way.to.z) - from);
  EXPECT_GT(arrow.y, 0.99f) << "up column C, north";
  EXPECT_LT(glm::dot(arrow, straight), 0.95f) << "not straight at the gate through the block";
  EXPECT_EQ(way.turn.side, 1);
  EXPECT_NEAR(way.turn.metres, 38.5f, 4.0f);
  EXPECT_EQ(engine::guide::caption(way), "Turn right in 40 m");

  // In the junction the arrow has turned east, down the street the gate is on; facing north
  // still, the turn is now.
  place(Vec3(-57, 0.5f, -63), gate1);
  run(0.1);
  way = engine::guide::find(world, "Player");
  const Vec2 there = engine::guide::direction(way, 14);
  EXPECT_GT(there.x, 0.9f) << "east toward gate 2";
  EXPECT_EQ(engine::guide::caption(way), "Turn right now");
  // Facing east, the turn is behind the bus: the caption names the gate.
  bus().transform().setEulerAngles({0, 90, 0});
  run(0.1);
  way = engine::guide::find(world, "Player");
  EXPECT_EQ(way.turn.side, 0);
  EXPECT_EQ(engine::guide::caption(way).rfind("Checkpoint", 0), 0u) << engine::guide::caption(way);
}

// Level 2, junction A3 (-300, -60), the right turn from the north-bound street to the east:
// a bus part way through the turn, wherever it stands in the junction, is told to turn
// right now or shown the gate, never to turn left, and the arrow points east with the
// minimap's way.
TEST_F(GuidanceTest, InAJunctionTheCaptionAgreesWithTheArrow) {
  play(1, 2);
  SceneObject& gate1 = at("LevelObjectives/Level2/Objectives/Gates/Gate1");
  place(gate1.transform().position() + Vec3(3, 0.5f, 0), gate1);
  run(0.1);
  struct Case {
    const char* where;
    Vec3 p;
    float yaw;
  } cases[] = {
      {"entering, facing north", {-297, 0.5f, -66}, 0},
      {"mid-turn, facing north-east", {-297, 0.5f, -60}, 45},
      {"swung wide to the north, facing north-east", {-298, 0.5f, -52}, 40},
      {"in the north-east corner, facing north-north-east", {-297, 0.5f, -49}, 30},
      {"in the north-east corner, facing east-north-east", {-296, 0.5f, -48}, 70},
      {"in the north-east corner, facing east", {-296, 0.5f, -48}, 90},
  };
  for (const Case& c : cases) {
    bus().transform().setPosition(c.p);
    bus().transform().setEulerAngles({0, c.yaw, 0});
    run(0.1);
    const engine::guide::Way way = engine::guide::find(world, "Player");
    ASSERT_NE(way.target, nullptr) << c.where;
    EXPECT_EQ(way.target->gameObject().name, "Gate2") << c.where;
    const std::string caption = engine::guide::caption(way);
    EXPECT_TRUE(caption == "Turn right now" || caption.rfind("Checkpoint", 0) == 0) << c.where << ": " << caption;
    EXPECT_GT(engine::guide::direction(way, 24).x, 0.7f) << c.where << ": the arrow points east";
  }
}

// Level 3. Pulled out of stop 2 facing north, stop 3 is as far by the north as by the south:
// the way goes on ahead, not back past the bus with "Turn left in 60 m". Standing in stop 1
// turned south, stop 2 lies behind: the caption says to turn round and the arrow points
// back (the front end draws it as a U-turn); turned round, the caption goes on to the way.
TEST_F(GuidanceTest, AWayThatStartsBehindTheBusSaysTurnRound) {
  play(1, 3);
  const std::string stops = "LevelObjectives/Level3/Objectives/Stops/";
  auto only = [&](const char* shown) {
    for (const char* s : {"Stop1", "Stop2", "Stop3", "LastStop"}) at(stops + s).SetActive(std::string(s) == shown);
  };
  auto facing = [&]() {
    const Vec3 f = bus().transform().forward();
    return Vec2(f.x, f.z);
  };
  only("Stop3");
  place(at(stops + "Stop2").transform().position() + Vec3(0, 0.5f, 0), at(stops + "Stop2"));
  run(0.1);
  engine::guide::Way way = engine::guide::find(world, "Player");
  ASSERT_NE(way.target, nullptr);
  ASSERT_EQ(way.target->gameObject().name, "Stop3");
  EXPECT_FALSE(way.turnRound) << engine::guide::caption(way);
  EXPECT_GT(glm::dot(engine::guide::direction(way, 24), facing()), 0.9f) << "on ahead, north";

  only("Stop2");
  SceneObject& stop1 = at(stops + "Stop1");
  place(stop1.transform().position() + Vec3(0, 0.5f, 0), stop1);
  bus().transform().setRotation(glm::angleAxis(engine::math::kPi, Vec3(0, 1, 0)) * stop1.transform().rotation());
  run(0.1);
  way = engine::guide::find(world, "Player");
  ASSERT_EQ(way.target->gameObject().name, "Stop2");
  EXPECT_TRUE(way.turnRound);
  EXPECT_EQ(engine::guide::caption(way), "Turn round");
  EXPECT_LT(glm::dot(engine::guide::direction(way, 24), facing()), -0.9f) << "the arrow points back";

  bus().transform().setRotation(stop1.transform().rotation());
  run(0.1);
  way = engine::guide::find(world, "Player");
  EXPECT_FALSE(way.turnRound);
  EXPECT_EQ(engine::guide::caption(way).rfind("Bus stop", 0), 0u) << engine::guide::caption(way);

  // A stop overshot by a few metres is backed up to: no U-turn, the distance and "behind".
  only("Stop1");
  place(stop1.transform().position() + stop1.transform().forward() * 14.0f + Vec3(0, 0.5f, 0), stop1);
  run(0.1);
  way = engine::guide::find(world, "Player");
  ASSERT_EQ(way.target->gameObject().name, "Stop1");
  EXPECT_FALSE(way.turnRound) << engine::guide::caption(way);
  EXPECT_TRUE(way.behind) << engine::guide::caption(way);
  const std::string c = engine::guide::caption(way);
  EXPECT_EQ(c.rfind("Bus stop", 0), 0u) << c;
  EXPECT_NE(c.find(" m behind"), std::string::npos) << c;
}

// Every stop of the stop levels (1-3 and time trials 2 and 4): the caption reads "0 m" only
// where the stop's trigger has taken the bus (its parking bar shows), and the bar shows by
// the time the caption reads 1 m. The bus comes up the bay from behind, and in from the
// lane beside it.
TEST_F(GuidanceTest, TheDistanceToAStopFallsToZeroWhereTheStopTakesTheBus) {
  struct Level {
    int mode, level;
    const char* stops;
  } levels[] = {
      {1, 3, "LevelObjectives/Level3/Objectives/Stops"},
      {2, 2, "LevelObjectives/Level7/Objectives/Stops"},
      {2, 4, "LevelObjectives/Level9/Objectives/Stops"},
  };
  for (const Level& l : levels) {
    play(l.mode, l.level);
    engine::Transform& stops = at(l.stops).transform();
    for (std::size_t i = 0; i < stops.childCount(); ++i) {
      SceneObject& stop = stops.child(static_cast<int>(i)).gameObject();
      const std::string name = std::to_string(l.mode) + "-" + std::to_string(l.level) + " " + stop.name;
      for (std::size_t k = 0; k < stops.childCount(); ++k)
        stops.child(static_cast<int>(k)).gameObject().SetActive(k == i);
      const Vec3 bay = stop.transform().position();
      const Vec3 along = stop.transform().forward();
      const Vec3 across = stop.transform().right();
      SceneObject& bar = at(stop.path() + "/BarCanvas/Bar");
      struct Approach {
        const char* how;
        Vec3 from, step;
      } approaches[] = {{"up the bay", bay - along * 16.0f, along * 0.25f},
                        {"in from the lane", bay - across * 6.0f, across * 0.25f}};
      for (const Approach& a : approaches) {
        place(a.from + Vec3(0, 0.5f, 0), stop);
        run(0.1);
        bool zeroSeen = false;
        for (int s = 0; s < 64 && !zeroSeen; ++s) {
          place(a.from + a.step * static_cast<float>(s) + Vec3(0, 0.5f, 0), stop);
          world.frame(kDt);
          world.frame(kDt);
          const engine::guide::Way way = engine::guide::find(world, "Player");
          ASSERT_NE(way.target, nullptr) << name;
          ASSERT_EQ(&way.target->gameObject(), &stop) << name;
          const long shown = static_cast<long>(std::ceil(way.distance - 0.01f));
          if (shown == 0) {
            zeroSeen = true;
            EXPECT_TRUE(bar.activeSelf()) << name << " " << a.how << ": \"0 m\" but no parking";
            EXPECT_EQ(engine::guide::caption(way), stop.GetComponent<engine::GuideTarget>()->label + "  0 m");
          } else if (shown >= 2) {
            EXPECT_FALSE(bar.activeSelf()) << name << " " << a.how << ": parking at " << shown << " m";
          }
        }
        EXPECT_TRUE(zeroSeen) << name << " " << a.how;
      }
    }
  }
}

// Every stop of the stop levels takes a bus that stands with its body in the painted box,
// wherever along it and a little to either side, and its caption reads 0 m there; a bus
// out in the lane beside the bay, or driven along the bay at 30 km/h, is not taken.
TEST_F(GuidanceTest, AStopTakesABusStandingInItsPaintedBox) {
  struct Level {
    int mode, level;
    const char* stops;
  } levels[] = {
      {1, 3, "LevelObjectives/Level3/Objectives/Stops"},
      {2, 2, "LevelObjectives/Level7/Objectives/Stops"},
      {2, 4, "LevelObjectives/Level9/Objectives/Stops"},
  };
  for (const Level& l : levels) {
    play(l.mode, l.level);
    engine::Transform& stops = at(l.stops).transform();
    // Driving through first: a taken stop is gone, and the standing cases take them all.
    for (int pass = 0; pass < 2; ++pass)
      for (std::size_t i = 0; i < stops.childCount(); ++i) {
        SceneObject& stop = stops.child(static_cast<int>(i)).gameObject();
        const std::string name = std::to_string(l.mode) + "-" + std::to_string(l.level) + " " + stop.name;
        for (std::size_t k = 0; k < stops.childCount(); ++k)
          stops.child(static_cast<int>(k)).gameObject().SetActive(k == i);
        const auto* paint = stop.transform().find("Marker/Paint");
        ASSERT_NE(paint, nullptr) << name;
        const Vec3 box = paint->localScale.get();
        const float halfW = box.x / 2, halfL = box.z / 2;
        const Vec3 bay = stop.transform().position(), along = stop.transform().forward(),
                   across = stop.transform().right();
        auto* rb = bus().GetComponent<engine::Rigidbody>();
        auto taken = [&] { return !at(stop.path() + "/arrow").activeSelf(); };
        if (pass == 0) {
          // 30 km/h up the whole bay and out of it.
          for (float d = -halfL - 8; d < halfL + 8; d += 8.3f * static_cast<float>(kDt)) {
            place(bay + along * d + Vec3(0, 0.5f, 0), stop);
            rb->velocity = along * 8.3f;
            world.frame(kDt);
          }
          EXPECT_FALSE(taken()) << name << ": taken at 30 km/h";
          continue;
        }
        // (+x of a stop is its kerb.) The bar shows and the caption reads 0 m wherever the bus's middle is on the paint
        // (its body in the box, give or take); out in the lane or short of the box, neither.
        struct Spot {
          const char* where;
          float side, ahead;
          bool takes;
        } spots[] = {
            {"out in the lane", -halfW - 3.0f, 0, false},       {"short of the box", 0, -halfL - 2.0f, false},
            {"past the box", 0, halfL + 2.0f, false},           {"in the middle", 0, 0, true},
            {"body at the box's front", 0, halfL - 6.0f, true}, {"body at the box's back", 0, -halfL + 6.0f, true},
            {"nose well past the box", 0, halfL - 1.0f, true},  {"on the road-side line", -halfW + 0.5f, 0, true},
            {"against the kerb", halfW - 0.5f, 2.0f, true},
        };
        for (const Spot& sp : spots) {
          place(bay - across * (halfW + 4.0f) + Vec3(0, 0.5f, 0), stop);
          run(0.1);
          place(bay + across * sp.side + along * sp.ahead + Vec3(0, 0.5f, 0), stop);
          rb->velocity = {0, 0, 0};
          world.frame(kDt);
          world.frame(kDt);
          const std::string caption = engine::guide::caption(engine::guide::find(world, "Player"));
          const std::string zero = stop.GetComponent<engine::GuideTarget>()->label + "  0 m";
          EXPECT_EQ(at(stop.path() + "/BarCanvas/Bar").activeSelf(), sp.takes) << name << " " << sp.where;
          EXPECT_EQ(caption == zero, sp.takes) << name << " " << sp.where << ": " << caption;
        }
        // Standing there, the stop takes the bus.
        run(1.5);
        EXPECT_TRUE(taken()) << name;
      }
  }
}

// Whether the segment a-b passes through the box drawn by `box` (a 1 m cube scaled, turned
// and placed by its transform).
bool throughBox(const engine::Transform& box, Vec3 a, Vec3 b) {
  const Vec3 p = box.inverseTransformPoint(a), q = box.inverseTransformPoint(b);
  float t0 = 0, t1 = 1;
  for (int k = 0; k < 3; ++k) {
    const float d = q[k] - p[k];
    if (std::abs(d) < 1e-6f) {
      if (std::abs(p[k]) > 0.5f) return false;
      continue;
    }
    float ta = (-0.5f - p[k]) / d, tb = (0.5f - p[k]) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

// Level 1-5: after DANCE the player sees the dance, the driver and the dancing officer in
// view and clear of the fine post's booth, with a caption saying what the wait is, and the
// level goes on to its end.
TEST_F(GuidanceTest, TheDanceIsSeenWithACaption) {
  play(1, 5);
  const std::string post = "LevelObjectives/Level5/Objectives/Traffic/FinePost";
  auto* onFoot = at("LevelObjectives/Level5/OnFoot").GetComponent<game::ExitCarScript>();
  ASSERT_NE(onFoot, nullptr);
  run(0.2);
  onFoot->ExitCarClicked();
  run(0.2);
  // The driver walks up to the post from the road, as the guide path leads.
  SceneObject& driver = at("LevelObjectives/Level5/Driver");
  const Vec3 postAt = at(post).transform().position();
  driver.transform().setPosition(postAt + Vec3(0.5f, 0.1f, 2.0f));
  driver.transform().setEulerAngles({0, 180, 0});
  run(0.2);
  ASSERT_TRUE(active("Canvas/HUD/TrafficFine/FineDialog"));
  onFoot->OkButtonclicked();
  run(1.2);
  ASSERT_TRUE(active("Canvas/HUD/TrafficFine/DanceDialog"));
  onFoot->DanceDialogYesButtonClicked();
  run(1.3);
  ASSERT_TRUE(active(post + "/DancingOfficer"));

  const engine::Camera* cam = engine::render::activeCamera(world);
  ASSERT_NE(cam, nullptr);
  const engine::Transform& eye = cam->gameObject().transform();
  const engine::Transform& booth = at(post + "/Booth").transform();
  struct Figure {
    const char* who;
    Vec3 torso;
  } figures[] = {{"the driver", driver.transform().position() + Vec3(0, 1.2f, 0)},
                 {"the dancing officer", at(post + "/DancingOfficer").transform().position() + Vec3(0, 1.2f, 0)}};
  for (const Figure& f : figures) {
    const Vec3 to = f.torso - eye.position();
    const float off = std::acos(glm::dot(glm::normalize(to), eye.forward())) * engine::math::kRad2Deg;
    EXPECT_LT(off, cam->fieldOfView / 2 - 5) << f.who << " out of the picture, seen from " << cam->gameObject().path();
    EXPECT_FALSE(throughBox(booth, eye.position(), f.torso)) << f.who << " behind the booth";
  }
  SceneObject* caption = world.findPath(post + "/DancingOfficer/DanceCaption/Caption/Text");
  ASSERT_NE(caption, nullptr) << "no caption over the dance";
  EXPECT_TRUE(caption->activeInHierarchy());
  EXPECT_EQ(caption->GetComponent<engine::Text>()->text, "Dancing...");
  run(17.0);
  EXPECT_TRUE(game::GameplayScript::isGameComplete);
}

// Time trial 1, the first junction east of the start (60, -180), the gate straight over it
// to the east: a bus coming in from the west in its lane, slanted either way as a player
// leaves it, is not told to turn down the side street; on the level 2 junction above, the
// same slant on a way that does turn still names the turn.
TEST_F(GuidanceTest, NoTurnIsNamedWhereTheWayGoesStraightOver) {
  play(2, 1);
  run(0.2);
  for (const char* g : {"Gate1", "Gate2"}) {
    SceneObject& gate = at(std::string("LevelObjectives/Level6/Objectives/Gates/") + g);
    place(gate.transform().position() + Vec3(0, 0.5f, 0), gate);
    run(0.1);
  }
  struct Case {
    float x, yaw;
  } cases[] = {{50, 60}, {54, 45}, {57, 45}, {57, 30}, {59, 50}, {55, 115}, {58, 125}};
  for (const Case& c : cases) {
    bus().transform().setPosition({c.x, 0.5f, -183});
    bus().transform().setEulerAngles({0, c.yaw, 0});
    run(0.05);
    const engine::guide::Way way = engine::guide::find(world, "Player");
    ASSERT_NE(way.target, nullptr);
    ASSERT_EQ(way.target->gameObject().name, "Gate3");
    const std::string caption = engine::guide::caption(way);
    EXPECT_EQ(caption.rfind("Checkpoint", 0), 0u) << "at x " << c.x << " heading " << c.yaw << ": " << caption;
  }
}

// Time trial 1, the sharp left bend at the river's end of the first street (300, -180), a
// gate just round it: off the straight at speed the caption names the bend early, and the
// distance to it, instead of only the gate beyond.
TEST_F(GuidanceTest, ASharpBendIsNamedBeforeItIsReached) {
  play(2, 1);
  run(0.2);
  for (int g = 1; g <= 5; ++g) {
    SceneObject& gate = at("LevelObjectives/Level6/Objectives/Gates/Gate" + std::to_string(g));
    place(gate.transform().position() + Vec3(0, 0.5f, 0), gate);
    run(0.1);
  }
  struct Case {
    float x;
    const char* caption;
  } cases[] = {{225, "Bend left in 80 m"}, {260, "Bend left in 40 m"}, {290, "Bend left now"}};
  for (const Case& c : cases) {
    bus().transform().setPosition({c.x, 0.5f, -183});
    bus().transform().setEulerAngles({0, 90, 0});
    run(0.05);
    const engine::guide::Way way = engine::guide::find(world, "Player");
    ASSERT_NE(way.target, nullptr);
    ASSERT_EQ(way.target->gameObject().name, "Gate6");
    EXPECT_EQ(engine::guide::caption(way), c.caption) << "at x " << c.x;
  }
}

// On foot the distance is the walker's own way, straight across the hotel's forecourt to the
// valet, not round the block by road; it falls step by step as the driver walks.
TEST_F(GuidanceTest, OnFootTheDistanceIsTheWalkersWay) {
  play(1, 4);
  at("LevelObjectives/Level4/Objectives/Hotel/EntranceBay/Shift/Marker").SetActive(false);
  at("LevelObjectives/Level4/Objectives/Paths/ToValet").SetActive(true);
  SceneObject& goal = at("LevelObjectives/Level4/Objectives/Paths/ToValet/Goal");
  goal.SetActive(true);
  SceneObject& driver = at("LevelObjectives/Level4/Driver");
  driver.SetActive(true);
  run(0.1);
  const Vec3 g = goal.transform().position();
  for (float back : {15.0f, 8.0f, 3.0f}) {
    const Vec3 toward = glm::normalize(Vec3(g.x - 130, 0, g.z + 47.35f));
    driver.transform().setPosition(Vec3(g.x, 0.1f, g.z) - toward * back);
    run(0.05);
    const engine::guide::Way way = engine::guide::find(world, "Player");
    ASSERT_NE(way.target, nullptr);
    ASSERT_EQ(&way.target->gameObject(), &goal) << way.target->gameObject().path();
    EXPECT_TRUE(way.onFoot);
    EXPECT_NEAR(way.distance, back, 1.0f) << engine::guide::caption(way);
    EXPECT_EQ(engine::guide::caption(way).rfind("Valet  ", 0), 0u) << engine::guide::caption(way);
  }
}

// The hotel's bays are measured as every other bay is, to their paint, and the car park's
// valet bay is clear of the parked cars around it.
TEST_F(GuidanceTest, TheHotelBaysHaveTheirGroundAndTheValetBayIsClear) {
  play(1, 4);
  struct Case {
    const char* bay;  // the object with the bay's GuideTarget
    float width, length;
  } cases[] = {
      {"LevelObjectives/Level4/Objectives/Hotel/EntranceBay/Shift/Marker", 4.2f, 15},
      {"LevelObjectives/Level4/Objectives/CarPark/FinalBay/parking path", 4.2f, 12},
  };
  for (const Case& c : cases) {
    SceneObject& o = at(c.bay);
    const auto* target = o.GetComponent<engine::GuideTarget>();
    ASSERT_NE(target, nullptr) << c.bay;
    EXPECT_EQ(target->area, Vec2(c.width, c.length)) << c.bay;
    if (std::string(c.bay).find("FinalBay") == std::string::npos) continue;
    // Rays down over the paint and a door's width beside it (a metre past each end) meet
    // only the ground: a bus parked there is clear of the cars in the next spaces.
    const Vec3 mid = o.transform().position();
    Vec3 f = o.transform().forward();
    f.y = 0;
    f = glm::normalize(f);
    const Vec3 r{f.z, 0, -f.x};
    const float across = c.width / 2 + 2, along = c.length / 2 + 1;
    for (float a = -across; a <= across + 0.01f; a += 0.25f)
      for (float b = -along; b <= along + 0.01f; b += 0.5f) {
        const Vec3 from = mid + r * a + f * b + Vec3(0, 6, 0);
        engine::RaycastHit hit;
        ASSERT_TRUE(engine::Physics::Raycast(from, {0, -1, 0}, hit, 10)) << c.bay;
        EXPECT_LT(hit.point.y, 0.5f) << c.bay << ": something stands in the bay or beside it at " << from.x << ", "
                                     << from.z << " (" << (hit.collider ? hit.collider->gameObject().path() : "?")
                                     << ")";
      }
  }
}

// RESET in a route level goes back to the last reset point passed, in the lane and facing
// on along the route, not to the level's start.
// The left turn onto the race's south bridge, taken too wide: the bus runs off onto the grass
// between the road and the river and on toward the water at turning speed. The bank's guard
// rail stops it; the bridge itself stays open.
TEST_F(GuidanceTest, ARunWideTowardTheRiverStopsAtTheBank) {
  constexpr float kSpeed = 38 / 3.6f;
  struct Case {
    const char* what;
    Vec3 from;
    float heading;
    bool reaches;  // the far bank
  } cases[] = {
      {"north of the bridge", {199, 0.5f, -160}, 90, false},
      {"south of the bridge", {199, 0.5f, -200}, 90, false},
      {"on the bridge", {199, 0.5f, -183}, 90, true},
  };
  for (const Case& c : cases) {
    play(2, 5);
    confirmBriefing();
    run(6);  // the countdown
    auto* body = bus().GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    bus().transform().setPosition(c.from);
    bus().transform().setEulerAngles({0, c.heading, 0});
    body->velocity = {kSpeed, 0, 0};
    auto* input = world.findObjectOfType<game::VehicleStandardInput>();
    ASSERT_NE(input, nullptr);
    input->SetRaceInput(1);  // and the throttle held
    run(4);
    EXPECT_FALSE(game::GameplayScript::isGameComplete)
        << c.what << ": " << world.findObjectOfType<game::GameplayScript>()->failReason();
    const float x = bus().transform().position().x;
    if (c.reaches)
      EXPECT_GT(x, 215) << c.what;
    else
      EXPECT_LT(x, 210) << c.what;
  }
}

TEST_F(GuidanceTest, ResetInARouteLevelGoesBackToTheLastResetPointFacingTheRoute) {
  struct Case {
    int mode, level;
    const char* point;   // the reset point driven through
    const char* facing;  // what the bus must face as after the reset
  } cases[] = {
      {1, 1, "LevelObjectives/Level1/Objectives/ResetPoints/ResetPoint2",
       "LevelObjectives/Level1/Objectives/Gates/Gate2"},
      {2, 1, "LevelObjectives/Level6/Objectives/ResetPoints/ResetPoint2",
       "LevelObjectives/Level6/Objectives/Gates/Gate2"},
      // Beside a bus stop, the way the bay faces.
      {1, 3, "LevelObjectives/Level3/Objectives/ResetPoints/ResetPoint1",
       "LevelObjectives/Level3/Objectives/Stops/Stop1"},
      // The hotel, the traffic stop and the race, on the way from the start.
      {1, 4, "LevelObjectives/Level4/Objectives/ResetPoints/ResetPoint1", "StartPoints/StartPoint4"},
      {1, 5, "LevelObjectives/Level5/Objectives/ResetPoints/ResetPoint2", "StartPoints/StartPoint5"},
      {2, 5, "LevelObjectives/Level10/Objectives/ResetPoints/ResetPoint2",
       "LevelObjectives/Level10/Objectives/Gates/Gate2"},
  };
  for (const Case& c : cases) {
    play(c.mode, c.level);
    SceneObject& facing = at(c.facing);
    SceneObject& point = at(c.point);
    EXPECT_EQ(point.tag, "Checkpoint");
    // Driven through: the marker goes and the point is remembered.
    place(point.transform().position(), facing);
    run(0.3);
    EXPECT_FALSE(point.transform().child(0).gameObject().activeSelf()) << c.point;
    // Off somewhere, turned round, then RESET.
    bus().transform().setPosition(point.transform().position() + Vec3(40, 0, 40));
    bus().transform().setEulerAngles({0, 123, 0});
    run(0.3);
    bus().GetComponent<game::VehicleNitro>()->Resetcar();
    const Vec3 p = bus().transform().position(), q = point.transform().position();
    EXPECT_NEAR(glm::distance(Vec2(p.x, p.z), Vec2(q.x, q.z)), 0, 0.1f) << c.point;
    const Vec3 f = bus().transform().forward(), g = facing.transform().forward();
    EXPECT_GT(glm::dot(Vec2(f.x, f.z), Vec2(g.x, g.z)), 0.99f) << "facing the route at " << c.point;
  }
}

// Winning the mode's last level says that every level is done before Next leads back to
// the modes; any other win does not, and each win is remembered for the level selection.
TEST_F(GuidanceTest, TheLastLevelOfAModeSaysAllDone) {
  struct Case {
    int mode, level;
    bool allDone;
  } cases[] = {
      {1, 3, false}, {1, 5, true}, {2, 5, true}, {3, 5, false},  // the arcade goes on to track 20
      {3, 20, true},
  };
  for (const Case& c : cases) {
    world.store().DeleteAll();
    play(c.mode, c.level);
    auto& gameplay = *world.findObjectOfType<game::GameplayScript>();
    gameplay.GameCompleteDialogMethod();
    EXPECT_EQ(active("Canvas/HUD/GameCompleteDialog/AllDone"), c.allDone) << c.mode << "-" << c.level;
    EXPECT_TRUE(game::stored::done(world.store(), c.mode, c.level)) << c.mode << "-" << c.level;
    EXPECT_FALSE(game::stored::done(world.store(), c.mode, c.level == 1 ? 2 : 1)) << c.mode << "-" << c.level;
    if (!c.allDone) continue;
    // Next still goes back to the modes, as it always did.
    at("Canvas/HUD/GameCompleteDialog").GetComponent<game::GameCompleteScript>()->NextButtonClicked();
    run(0.2);
    EXPECT_EQ(world.sceneName(), "ModeSelection") << c.mode << "-" << c.level;
  }
}

}  // namespace
namespace {

// Level 1-5: the driver gets out beside the door on the kerb side when there is room there,
// and on the bus's other side when the bus stands with its door against a building (the van
// by the north kerb, pulled up on the pavement): inside the wall the walker could not move and
// the camera looked straight down on the bus. From where it stands it walks, and gets back in
// at that spot.
TEST_F(GuidanceTest, TheDriverGetsOutWhereThereIsRoomToWalk) {
  struct Case {
    const char* what;
    Vec3 bus;
    float heading;
    float side;  // which side of the bus the walker stands: +1 right (the door), -1 left
  } cases[] = {
      {"behind the speeding car, on the shoulder", {-182, 0.6f, -307.5f}, 90, 1},
      {"behind the van, door 1 m from the building", {-100, 0.6f, -291.2f}, 270, -1},
      {"behind the van, door against the building", {-100, 0.6f, -290.6f}, 265, -1},
  };
  for (const Case& c : cases) {
    world.store().DeleteAll();
    play(1, 5);
    confirmBriefing();
    bus().transform().setPosition(c.bus);
    bus().transform().setEulerAngles({0, c.heading, 0});
    run(1.0);
    at("LevelObjectives/Level5/OnFoot").GetComponent<game::ExitCarScript>()->ExitCarClicked();
    run(0.3);
    engine::Transform& walker = at("LevelObjectives/Level5/Driver").transform();
    const Vec3 out = walker.position() - bus().transform().position();
    EXPECT_GT(glm::dot(out, bus().transform().right()) * c.side, 1.8f) << c.what;
    // It walks off freely, with the camera behind it and not over its head.
    const Vec3 start = walker.position();
    world.input().keyDown("W");
    run(2.0);
    world.input().keyUp("W");
    run(0.1);
    EXPECT_GT(glm::length(walker.position() - start), 2.4f) << c.what;
    const Vec3 eye = at("Main Camera").transform().position();
    EXPECT_GT(glm::length(Vec2(eye.x - walker.position().x, eye.z - walker.position().z)), 4.0f) << c.what;
    // Back to where it got out: the way in is there.
    walker.setPosition(start);
    run(0.3);
    EXPECT_TRUE(active("Canvas/HUD/OnFoot/EnterCar")) << c.what;
  }
}

}  // namespace

// Level 2: a bus run on past junction A3 (-300, -60), north up the street, whose way is back
// to the junction and east. In the lane or up on the pavement 10 m off the centre line it is
// told to turn round, not "Turn left in 70 m" (the left it takes once turned round); facing
// back south it is told the turn ahead.
TEST_F(GuidanceTest, ABusOnThePavementPastItsTurnIsToldToTurnRound) {
  play(1, 2);
  SceneObject& gate1 = at("LevelObjectives/Level2/Objectives/Gates/Gate1");
  place(gate1.transform().position() + Vec3(3, 0.5f, 0), gate1);
  run(0.1);
  struct Case {
    const char* where;
    float x, yaw;
    bool turnRound;
  } cases[] = {
      {"in the lane, facing north", -297, 0, true},
      {"on the pavement, facing north", -290, 0, true},
      {"on the pavement, facing north-north-west", -290, -20, true},
      {"on the pavement, facing south", -290, 180, false},
  };
  for (const Case& c : cases)
    for (float z : {-20.0f, 0.0f, 20.0f}) {
      bus().transform().setPosition({c.x, 0.5f, z});
      bus().transform().setEulerAngles({0, c.yaw, 0});
      run(0.1);
      const engine::guide::Way way = engine::guide::find(world, "Player");
      ASSERT_NE(way.target, nullptr) << c.where;
      const std::string caption = engine::guide::caption(way);
      EXPECT_EQ(way.turnRound, c.turnRound) << c.where << " at z " << z << ": " << caption;
      if (!c.turnRound) {
        EXPECT_EQ(caption.rfind("Turn left in", 0), 0u) << c.where << " at z " << z << ": " << caption;
      }
    }
}
