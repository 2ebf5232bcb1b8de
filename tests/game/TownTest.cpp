// The town as levels use it: every gate, final position and start point stands on a road
// surface, and the road plan the HUD reads matches the surfaces that are driven on.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Object.h"
#include "engine/physics/MeshCollider.h"
#include "engine/world/Guide.h"
#include "engine/world/RoadNetwork.h"
#include "engine/world/Wayfinding.h"
#include "tests/RealScenesFixture.h"

namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

struct Tri {
  Vec2 a, b, c;
};

class TownTest : public RealScenesFixture {
 protected:
  void SetUp() override {
    RealScenesFixture::SetUp();
    load("GamePlay");
    for (const engine::MeshCollider* m : world.findObjectsOfType<engine::MeshCollider>()) {
      if (m->gameObject().layer != engine::kRoadLayer) continue;
      const engine::Mat4 toWorld = m->transform().localToWorld();
      for (std::size_t i = 0; i + 2 < m->triangles.size(); i += 3) {
        auto at = [&](int k) {
          const Vec3 w = Vec3(toWorld * engine::Vec4(m->vertices[static_cast<std::size_t>(k)], 1));
          return Vec2(w.x, w.z);
        };
        road.push_back({at(m->triangles[i]), at(m->triangles[i + 1]), at(m->triangles[i + 2])});
      }
    }
  }

  bool onRoad(Vec2 p) const {
    auto side = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    for (const Tri& t : road) {
      const float d0 = side(p, t.a, t.b), d1 = side(p, t.b, t.c), d2 = side(p, t.c, t.a);
      const bool neg = d0 < -1e-3f || d1 < -1e-3f || d2 < -1e-3f;
      const bool pos = d0 > 1e-3f || d1 > 1e-3f || d2 > 1e-3f;
      if (!(neg && pos)) return true;
    }
    return false;
  }
  static Vec2 flat(const SceneObject& o) {
    const Vec3 p = o.transform().position();
    return {p.x, p.z};
  }
  static void each(SceneObject& o, const std::function<void(SceneObject&)>& f) {
    f(o);
    for (engine::Transform* c : o.transform().children()) each(c->gameObject(), f);
  }

  std::vector<Tri> road;
};

TEST_F(TownTest, RoadSurfacesAreMeshesOnTheRoadLayer) {
  EXPECT_GT(road.size(), 200u);
  const engine::RoadNetwork* net = engine::roads::find(world);
  ASSERT_NE(net, nullptr);
  ASSERT_TRUE(net->valid());
  // Every junction and every point along every street of the plan is on a surface, so the
  // minimap's streets and the route drawn on them are where the bus can drive.
  for (std::size_t e = 0; e < net->edgeCount(); ++e) {
    const Vec2 a = net->node(static_cast<std::size_t>(net->edges[2 * e]));
    const Vec2 b = net->node(static_cast<std::size_t>(net->edges[2 * e + 1]));
    for (float t = 0; t <= 1.0f; t += 0.05f) EXPECT_TRUE(onRoad(a + (b - a) * t)) << "edge " << e << " at " << t;
  }
  // Beside the carriageway is not road.
  EXPECT_FALSE(onRoad({-60 + 10, -240}));
}

// The checkpoint routes: each gate's centre and the final position, in every route level.
TEST_F(TownTest, EveryGateOfEveryRouteLiesOnARoad) {
  for (int group : {1, 2, 6, 8}) {
    SceneObject* level = world.findPath("LevelObjectives/Level" + std::to_string(group));
    ASSERT_NE(level, nullptr) << group;
    int gates = 0, finals = 0;
    each(*level, [&](SceneObject& o) {
      if (o.tag == "checkpoint") {
        ++gates;
        SceneObject& gate = o.transform().parent()->gameObject();
        EXPECT_TRUE(onRoad(flat(gate))) << "group " << group << ": " << gate.name << " at " << flat(gate).x << ", "
                                        << flat(gate).y;
        EXPECT_NE(gate.GetComponent<engine::GuideTarget>(), nullptr) << group << " " << gate.name;
      }
      if (o.tag == "stuntfinalposition") {
        ++finals;
        EXPECT_TRUE(onRoad(flat(o))) << "group " << group << ": final position";
        EXPECT_NE(o.GetComponent<engine::GuideTarget>(), nullptr) << group;
      }
    });
    EXPECT_GE(gates, 4) << group;
    EXPECT_EQ(finals, 1) << group;
  }
}

TEST_F(TownTest, EveryStartPointStandsInALane) {
  SceneObject* starts = world.findPath("StartPoints");
  ASSERT_NE(starts, nullptr);
  ASSERT_EQ(starts->transform().childCount(), 10u);
  for (engine::Transform* s : starts->transform().children()) {
    EXPECT_TRUE(onRoad(flat(s->gameObject()))) << s->gameObject().name;
    // The bus is 10 m long: its nose and tail are on the road too.
    const Vec3 f = s->forward();
    const Vec2 ahead{f.x, f.z};
    EXPECT_TRUE(onRoad(flat(s->gameObject()) + ahead * 6.0f)) << s->gameObject().name;
    EXPECT_TRUE(onRoad(flat(s->gameObject()) - ahead * 6.0f)) << s->gameObject().name;
  }
}

// What the HUD shows a new player of level 1: the first gate straight up the street, then,
// once it is passed, the next one round the corner, with the way drawn along the roads.
TEST_F(TownTest, TheGuideLeadsFromGateToGateAlongTheRoads) {
  engine::guide::Way way = engine::guide::find(world, "Player");
  ASSERT_TRUE(way.player);
  ASSERT_NE(way.target, nullptr);
  EXPECT_EQ(way.target->gameObject().name, "Gate1");
  // From the lane at (-57, -265) across to the centre line and up column C to (-60, -158.5).
  EXPECT_NEAR(way.distance, 3 + 106.5f, 1.0f);
  EXPECT_EQ(engine::guide::caption(way), "Checkpoint  110 m");

  // Through the first gate: the next is past the right turn at C3, so the way bends there.
  SceneObject* gate1 = world.findPath("LevelObjectives/Level1/Objectives/Gates/Gate1");
  ASSERT_NE(gate1, nullptr);
  world.findPath("Cars/Bus1")->transform().setPosition(gate1->transform().position() + Vec3(3, 0.5f, 0));
  for (int i = 0; i < 5; ++i) world.frame(kDt);
  way = engine::guide::find(world, "Player");
  ASSERT_NE(way.target, nullptr);
  EXPECT_EQ(way.target->gameObject().name, "Gate2");
  bool corner = false;
  for (const Vec2& p : way.route) corner = corner || glm::distance(p, Vec2(-60, -60)) < 1;
  EXPECT_TRUE(corner) << "the way to gate 2 turns at the junction C3";
  EXPECT_NEAR(way.distance, 3 + (158.5f - 60) + 21.5f, 1.0f);  // up to C3, then east to (-38.5, -60)

  // The HUD shows the objective only while the driving controls are up: not behind the
  // briefing, not after the finish.
  const std::vector<std::string> controls{"Canvas/HUD/Racing Controls", "No/Such/Object"};
  SceneObject* racing = world.findPath(controls[0]);
  ASSERT_NE(racing, nullptr);
  racing->SetActive(true);
  EXPECT_TRUE(engine::guide::shown(world, controls));
  racing->SetActive(false);
  EXPECT_FALSE(engine::guide::shown(world, controls));
  EXPECT_TRUE(engine::guide::shown(world, {}));
  EXPECT_TRUE(engine::guide::shown(world, {"No/Such/Object"}));
}

}  // namespace
