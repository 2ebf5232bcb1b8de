// The road plan's way-finding and the static mesh's own checks.
#include <gtest/gtest.h>

#include <functional>

#include "engine/LookKinds.h"
#include "engine/StaticMesh.h"
#include "engine/world/RoadNetwork.h"
#include "tests/engine/SceneContextFixture.h"

namespace {

using engine::Vec2;
using enginetest::SceneContext;

// A square block with a long tail:  3 --- 2
//                                   |     |
//                                   0 --- 1 ---------- 4
// and a node 5 that no road reaches.
void squareWithTail(engine::RoadNetwork& n) {
  // Both lists are flat and read in pairs: x and y for a node, two node indices for an edge. Node
  // 4 is (400, 0), and the last edge, 1 to 4, is the tail, 300 m long.
  n.nodes = {0, 0, 100, 0, 100, 100, 0, 100, 400, 0, 50, 500};
  n.edges = {0, 1, 1, 2, 2, 3, 3, 0, 1, 4};
}

TEST(RoadNetworkTest, RouteFollowsTheShortestWayAlongTheRoads) {
  engine::RoadNetwork n;
  squareWithTail(n);
  struct Case {
    const char* what;
    Vec2 from, to;
    std::vector<Vec2> way;
  };
  // Both ends snap to the nearest road point, and the nodes passed on the way come between them.
  // In the second row, node 1 gives 50 + 60 = 110 m against 290 m round the other side. In the
  // last row, turning up at node 1 gives 200 + 100 + 95 = 395 m against 405 m through nodes 0 and
  // 3.
  const Case cases[] = {
      {"same street: straight there", {10, 2}, {60, -3}, {{10, 0}, {60, 0}}},
      {"round the corner the short way", {50, 1}, {99, 60}, {{50, 0}, {100, 0}, {100, 60}}},
      {"across the block: either side is 200 m, the first found wins",
       {0, 10},
       {100, 90},
       {{0, 10}, {0, 0}, {100, 0}, {100, 90}}},
      {"from off the road: starts at the nearest road point",
       {300, 40},
       {5, 100},
       {{300, 0}, {100, 0}, {100, 100}, {5, 100}}},
  };
  for (const Case& c : cases) {
    const auto way = n.route(c.from, c.to);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the length of
    // one.
    ASSERT_EQ(way.size(), c.way.size()) << c.what;
    for (std::size_t i = 0; i < way.size(); ++i) {
      EXPECT_NEAR(way[i].x, c.way[i].x, 1e-3) << c.what << " point " << i;
      EXPECT_NEAR(way[i].y, c.way[i].y, 1e-3) << c.what << " point " << i;
    }
  }
}

TEST(RoadNetworkTest, BrokenOrEmptyPlansGiveNoRoute) {
  engine::RoadNetwork empty;
  EXPECT_TRUE(empty.route({0, 0}, {1, 1}).empty());
  EXPECT_EQ(empty.nearest({0, 0}).edge, -1);
  engine::RoadNetwork bad;
  squareWithTail(bad);
  // The two numbers form a single edge from node 2 to node 9, while the nodes end at 5. One bad
  // edge voids the whole plan: route is empty although sound roads join these two points.
  bad.edges.push_back(2);
  bad.edges.push_back(9);  // no node 9
  EXPECT_FALSE(bad.valid());
  EXPECT_TRUE(bad.route({0, 0}, {100, 100}).empty());
  // Two pieces with no road between them.
  engine::RoadNetwork apart;
  apart.nodes = {0, 0, 10, 0, 100, 0, 110, 0};
  apart.edges = {0, 1, 2, 3};
  // Each end lies on a road of its own, yet no chain of edges joins them, so the answer is empty
  // and not a straight line across the gap.
  EXPECT_TRUE(apart.route({2, 0}, {105, 0}).empty());
}

// A plan with a fault keeps the roads it can use, and says once what it left out and where.
TEST(RoadNetworkTest, ABrokenPlanSaysWhatItLeavesOutAndRoutesOnTheRest) {
  struct Case {
    const char* what;
    const char* edges;
    const char* said;
  };
  const Case cases[] = {
      {"a road to a node that is not there", "0, 1, 1, 2, 2, 3, 3, 0, 1, 4, 2, 9", "edges[10]: 9 is not a node"},
      {"an odd count", "0, 1, 1, 2, 2, 3, 3, 0, 1, 4, 2", "edges: 11 numbers are not node pairs"},
      {"a road back to its own start", "0, 1, 1, 2, 2, 3, 3, 0, 1, 4, 3, 3", "edges[10]: 3 leads back to itself"},
      {"no roads at all", "", "edges: no roads"},
  };
  engine::registerRenderKinds();
  for (const Case& c : cases) {
    SceneContext ctx;
    ctx.adopt(std::string(R"({"objects": [{"name": "Plan", "components": [{"kind": "RoadNetwork",
        "nodes": [0, 0, 100, 0, 100, 100, 0, 100, 400, 0, 50, 500], "edges": [)") +
              c.edges + "]}]}]}");
    int said = 0;
    for (const auto& l : ctx.log())
      said += l.text.find(std::string("Plan: RoadNetwork.") + c.said) != std::string::npos;
    EXPECT_EQ(said, 1) << c.what;
    const auto& net = ctx.component<engine::RoadNetwork>("Plan");
    EXPECT_TRUE(net.valid()) << c.what;
    if (std::string(c.edges).empty()) continue;
    EXPECT_FALSE(net.route({50, 0}, {100, 60}).empty()) << c.what;
  }
}

TEST(StaticMeshTest, ProblemsNameTheFieldAndIndex) {
  auto mesh = [](engine::StaticMesh& m) {
    // The smallest sound mesh: three vertices, one triangle and one paint. The parts are pairs of
    // paint index and triangle count, so {0, 1} gives paint 0 the only triangle, and the counts
    // must add up to the mesh's triangles.
    m.vertices = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    m.triangles = {0, 2, 1};
    m.paints = {{}};
    m.parts = {0, 1};
  };
  engine::StaticMesh good;
  mesh(good);
  EXPECT_EQ(good.problem(), "");
  struct Case {
    const char* what;
    std::function<void(engine::StaticMesh&)> spoil;
    std::string problem;
  };
  const Case cases[] = {
      {"a stray coordinate", [](auto& m) { m.vertices.push_back(3); }, "vertices: needs three numbers"},
      {"an index past the vertices", [](auto& m) { m.triangles[1] = 3; }, "triangles[1]: 3 is not a vertex index"},
      {"a paint that is not there", [](auto& m) { m.parts[0] = 1; }, "parts[0]: 1 is not a paint index"},
      {"parts that miss triangles", [](auto& m) { m.parts[1] = 0; }, "parts: paint 0 triangles, the mesh has 1"},
  };
  for (const Case& c : cases) {
    engine::StaticMesh m;
    mesh(m);
    c.spoil(m);
    EXPECT_NE(m.problem().find(c.problem), std::string::npos) << c.what << ": " << m.problem();
  }
}

// A town's meshes come packed; the same mesh reads alike from a list and from the packed form.
TEST(StaticMeshTest, PackedListsReadAsTheirNumbersAndBadOnesAreRefused) {
  // Comes before the first adopt, since the scenes below name the StaticMesh kind.
  engine::registerRenderKinds();
  // 0, 1.5, -2 as little-endian floats; 0, 2, 1 as 32-bit integers.
  const std::string vertices = "b64:AAAAAAAAwD8AAADA";
  const std::string triangles = "b64:AAAAAAIAAAABAAAA";
  SceneContext ctx;
  auto roots = ctx.adopt(R"({"objects": [{"name": "M", "components": [{"kind": "StaticMesh", "vertices": ")" +
                         vertices + R"(", "triangles": ")" + triangles + R"("}]}]})");
  ASSERT_EQ(roots.size(), 1u) << ctx.error();
  const auto& m = ctx.component<engine::StaticMesh>("M");
  EXPECT_EQ(m.vertices, (std::vector<float>{0, 1.5f, -2}));
  EXPECT_EQ(m.triangles, (std::vector<int>{0, 2, 1}));
  // A length that is not whole groups of four, with its padding: 1.5 alone.
  SceneContext padded;
  // One float is 4 bytes, which base64 writes as 8 characters ending in "==". The three numbers
  // above fill 12 bytes and need no padding.
  ASSERT_EQ(
      padded
          .adopt(R"({"objects": [{"name": "M", "components": [{"kind": "StaticMesh", "vertices": "b64:AADAPw=="}]}]})")
          .size(),
      1u)
      << padded.error();
  EXPECT_EQ(padded.component<engine::StaticMesh>("M").vertices, (std::vector<float>{1.5f}));

  // The first lacks the "b64:" prefix, the second has a character outside the base64 alphabet, and
  // the third has 7 characters, which is not a multiple of four. Each must leave no roots and an
  // error that names the field.
  for (const char* bad : {"AAAAAAAAwD8AAADA", "b64:AAAA*AAA", "b64:AAAAAAA"}) {
    SceneContext other;
    EXPECT_TRUE(
        other
            .adopt(std::string(R"({"objects": [{"name": "M", "components": [{"kind": "StaticMesh", "vertices": ")") +
                   bad + R"("}]}]})")
            .empty())
        << bad;
    EXPECT_NE(other.error().find("vertices"), std::string::npos) << other.error();
  }
}

}  // namespace
