// Straight-line tests, and what bad scene data does: a clear error naming the object, the
// kind and the field, and a simulation that goes on without the broken part.
#include <cmath>
#include <functional>
#include <limits>

#include "engine/physics/GroundCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::Physics;
using engine::RaycastHit;
using engine::SceneObject;

// The scene the rays are aimed at, with the faces that give the expected distances. The wall fills
// z 4 to 6 and the gate behind it z 9 to 11, both from the ground up to height 2. The post fills x
// 2.5 to 3.5, off to the side of the line through wall and gate. The lid is a unit box around (-5,
// 3, 0), so its faces lie half a metre from that point.
class QueryTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    make("Ground").AddComponent<engine::GroundCollider>();
    SceneObject& wall = make("Wall", {0, 1, 5});
    wall.layer = 8;
    box(wall, {4, 2, 2});
    SceneObject& gate = make("Gate", {0, 1, 10});
    box(gate, {4, 2, 2}).isTrigger = true;
    SceneObject& post = make("Post", {3, 1, 0});
    post.layer = Physics::IgnoreRaycastLayer;
    box(post, {1, 2, 1});
    // A body whose visible part is a child on its own layer.
    SceneObject& crate = make("Crate", {-5, 3, 0});
    // Without gravity the crate stays at height 3 through the tests that step the world, where the
    // rays expect to find its lid.
    crate.AddComponent<engine::Rigidbody>().useGravity = false;
    SceneObject& lid = make("Lid", {-5, 3, 0}, &crate);
    lid.layer = 9;
    box(lid);
  }
};

// Each row is one ray with its filters and the expected result. A mask has one bit per layer, so
// ~(1 << 8) drops the wall and 1 << 9 leaves just the lid. The first row's direction has length 2
// and still expects 5, since distance is measured in metres and not in lengths of the direction. A
// reach of 3.9 stops just short of the wall's face at 4.
TEST_F(QueryTest, RaycastFindsTheNearestColliderItIsAllowedToSee) {
  struct Case {
    const char* name;
    Vec3 origin, direction;
    float maxDistance;
    int mask;
    engine::QueryTriggers triggers;
    const char* hit;  // object hit, or null for a miss
    float distance;
    Vec3 normal;
  };
  const int all = Physics::AllLayers;
  const auto ignore = engine::QueryTriggers::Ignore;
  const auto collide = engine::QueryTriggers::Collide;
  const Case cases[] = {
      {"down onto the ground", {0, 5, 0}, {0, -2, 0}, 100, all, ignore, "Ground", 5, {0, 1, 0}},
      {"along into the wall", {0, 1, 0}, {0, 0, 1}, 100, all, ignore, "Wall", 4, {0, 0, -1}},
      {"wall out of reach", {0, 1, 0}, {0, 0, 1}, 3.9f, all, ignore, nullptr, 0, {}},
      {"wall's layer masked out, trigger ignored", {0, 1, 0}, {0, 0, 1}, 100, ~(1 << 8), ignore, nullptr, 0, {}},
      {"wall's layer masked out, triggers asked for",
       {0, 1, 0},
       {0, 0, 1},
       100,
       ~(1 << 8),
       collide,
       "Gate",
       9,
       {0, 0, -1}},
      {"ignore-raycast layer is still hit with every layer",
       {0, 1, 0},
       {1, 0, 0},
       100,
       all,
       ignore,
       "Post",
       2.5f,
       {-1, 0, 0}},
      {"a body's part on its own layer", {-5, 3, 5}, {0, 0, -1}, 100, 1 << 9, ignore, "Lid", 4.5f, {0, 0, 1}},
      {"that part's layer masked out", {-5, 3, 5}, {0, 0, -1}, 100, ~(1 << 9), ignore, nullptr, 0, {}},
      {"zero direction", {0, 5, 0}, {0, 0, 0}, 100, all, ignore, nullptr, 0, {}},
      {"not a number", {std::nanf(""), 5, 0}, {0, -1, 0}, 100, all, ignore, nullptr, 0, {}},
      {"endless reach", {0, 5, 0}, {0, -1, 0}, Physics::Infinity, all, ignore, "Ground", 5, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    const bool got = Physics::Raycast(c.origin, c.direction, c.maxDistance, c.mask, hit, c.triggers);
    // A mismatch ends the whole test here, because the checks below read a collider that exists
    // only after a hit.
    ASSERT_EQ(got, c.hit != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.collider->gameObject().name, c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The point must lie on the ray at the expected distance: for the first row (0, 5, 0) + (0,
    // -1, 0) * 5 gives the origin. The zero direction is a miss and has already been skipped, so
    // it is not normalized here.
    EXPECT_NEAR(glm::distance(hit.point, c.origin + glm::normalize(c.direction) * c.distance), 0, 1e-3f);
    // For unit vectors the dot product is 1 only when they point the same way, so a flipped normal
    // would give -1 and fail.
    EXPECT_NEAR(glm::dot(hit.normal, c.normal), 1, 1e-4f);
  }
}

// The first ray is the one that hits the post in the table above when given every layer; the short
// overload takes no mask and passes it by.
TEST_F(QueryTest, DefaultRaycastSkipsTheIgnoreRaycastLayerAndNamesTheBody) {
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
  ASSERT_TRUE(Physics::Raycast({-5, 3, 5}, {0, 0, -1}, hit));
  // The collider sits on the lid and the body on its parent, so the hit names the parent's body
  // but the transform of the part that was struck.
  EXPECT_EQ(hit.rigidbody, world.findPath("Crate")->GetComponent<engine::Rigidbody>());
  EXPECT_EQ(hit.transform(), &world.findPath("Crate/Lid")->transform());
}

// No step is run between the edits and the rays, so the query itself has to pick up the new
// position and the disabled collider. The wall is 2 m thick, so centred at z 20 its near face is
// at 19.
TEST_F(QueryTest, RaycastSeesScriptedChangesMadeThisFrame) {
  SceneObject& wall = *world.findPath("Wall");
  wall.transform().setPosition({0, 1, 20});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, Physics::AllLayers, hit));
  EXPECT_NEAR(hit.distance, 19, 1e-3f);  // past the gate, which is a trigger
  wall.GetComponent<engine::Collider>()->setEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, Physics::AllLayers, hit));
}

// A query between steps compares poses only when something moved since the last look, so
// each way a body can come to stand elsewhere must still reach it: its parent moved by a
// script, a second move after a first query, and a dynamic body carrying another below it.
// A level's load brings many large ground meshes at once, and their trees are built side by
// side: each collider must get its own mesh at its own scale, and one that is left out stays out.
TEST_F(QueryTest, GroundMeshesLoadedTogetherEachAnswerForThemselves) {
  auto grid = [&](SceneObject& o, float height) {
    auto& m = o.AddComponent<engine::MeshCollider>();
    constexpr int n = 32;  // 2,048 triangles over 10 x 10 m
    for (int z = 0; z <= n; ++z)
      for (int x = 0; x <= n; ++x) m.vertices.push_back({x * 10.0f / n - 5, height, z * 10.0f / n - 5});
    for (int z = 0; z < n; ++z)
      for (int x = 0; x < n; ++x) {
        const int a = z * (n + 1) + x;
        m.triangles.insert(m.triangles.end(), {a, a + n + 1, a + 1, a + 1, a + n + 1, a + n + 2});
      }
    return &m;
  };
  struct Case {
    const char* name;
    Vec3 at;
    float expectedHeight;  // below 0: the mesh is left out and the ray falls to the ground
  };
  const Case cases[] = {{"plain", {100, 0, 0}, 1},
                        {"scaled", {200, 0, 0}, 3},
                        {"under a squashed parent", {300, 0, 0}, 2},
                        {"on a rigid body", {400, 0, 0}, -1}};
  std::vector<engine::Collider*> meshes;
  meshes.push_back(grid(make("Plain", cases[0].at), 1));
  SceneObject& scaled = make("Scaled", cases[1].at);
  scaled.transform().localScale = {2, 3, 2};
  meshes.push_back(grid(scaled, 1));
  SceneObject& parent = make("Squash", cases[2].at);
  parent.transform().localScale = {1, 0.5f, 1};
  meshes.push_back(grid(make("Squashed", cases[2].at, &parent), 4));
  SceneObject& moving = make("Moving", cases[3].at);
  body(moving).useGravity = false;
  meshes.push_back(grid(moving, 6));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.at + Vec3(1.3f, 50, -2.1f), {0, -1, 0}, 100, Physics::AllLayers, hit)) << c.name;
    if (c.expectedHeight < 0) {
      EXPECT_EQ(hit.collider->gameObject().name, "Ground") << c.name;
      continue;
    }
    EXPECT_EQ(hit.collider, meshes[i]) << c.name;
    EXPECT_NEAR(hit.distance, 50 - c.expectedHeight, 1e-3f) << c.name;
  }
}

TEST_F(QueryTest, RaycastFindsBodiesWhereverTheyWereCarried) {
  SceneObject& cart = make("Cart", {0, 1, 30});
  SceneObject& load = make("Load", {0, 1, 30}, &cart);
  body(load).isKinematic = true;
  load.AddComponent<engine::SphereCollider>().radius = 1.5f;
  steps(1);
  RaycastHit hit;
  // Where a ray at height 1 along +z meets the ball, however the cart has turned.
  auto expected = [&]() {
    const Vec3 c = load.transform().position();
    return c.z - std::sqrt(1.5f * 1.5f - c.x * c.x - (c.y - 1) * (c.y - 1));
  };
  auto found = [&]() {
    return Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, 1 << 0, hit) &&
                   hit.collider == load.GetComponent<engine::Collider>()
               ? hit.distance
               : -1.0f;
  };
  EXPECT_NEAR(found(), 28.5f, 1e-3f);
  cart.transform().setPosition({0, 1, 40});
  EXPECT_NEAR(found(), 38.5f, 1e-3f);
  EXPECT_NEAR(found(), 38.5f, 1e-3f);
  cart.transform().localPosition = Vec3(0, 1, 50);
  EXPECT_NEAR(found(), 48.5f, 1e-3f);

  // Dropped from above the ray: the step writes the falling cart, and the load below it moves
  // with it unannounced.
  cart.transform().setPosition({0, 4, 50});
  body(cart).useGravity = true;
  box(cart, {1, 0.2f, 1}, {0, -1.8f, 0});
  steps(1);
  EXPECT_LT(found(), 0) << "the load starts above the ray";
  int seen = 0;
  for (int i = 0; i < 120; ++i) {
    steps(1);
    const Vec3 c = load.transform().position();
    if (c.x * c.x + (c.y - 1) * (c.y - 1) > 1.4f * 1.4f) continue;  // the ray passes by, or only grazes it
    EXPECT_NEAR(found(), expected(), 0.01f) << "step " << i;        // the cast of a round shape is that close
    ++seen;
  }
  EXPECT_GT(seen, 60);
}

// Scripts write fields directly, without telling anyone; the next query must still see the
// scenery as it now is. Each case edits the wall (4 m wide, 2 m thick, at z 4..6) one way.
TEST_F(QueryTest, PlainFieldWritesOnSceneryAreSeenByTheNextQuery) {
  struct Case {
    const char* what;
    std::function<void(SceneObject&)> edit;
    bool hits;
    float distance;  // along +z from the origin at height 1
  };
  // Distances follow from the near face, at 5 - 1 = 4 before the edit. Turned by 90 degrees, the 4
  // m side lies along the ray: 5 - 2 = 3. Scaled by 3 or sized to 6, the wall is 6 m thick: 5 - 3
  // = 2. With its centre shifted by 2 the face moves to 5 + 2 - 1 = 6.
  const std::vector<Case> cases = {
      {"local position", [](SceneObject& w) { w.transform().localPosition = Vec3(0, 1, 20); }, true, 19},
      {"local rotation about y: still 2 m thick",
       [](SceneObject& w) {
         w.transform().localRotation = engine::math::fromEuler({0, 90, 0});
       },
       true, 3},
      {"local scale", [](SceneObject& w) { w.transform().localScale = Vec3(1, 1, 3); }, true, 2},
      {"box size", [](SceneObject& w) { w.GetComponent<engine::BoxCollider>()->size = Vec3(4, 2, 6); }, true, 2},
      {"box centre", [](SceneObject& w) { w.GetComponent<engine::BoxCollider>()->center = Vec3(0, 0, 2); }, true, 6},
      {"made a trigger", [](SceneObject& w) { w.GetComponent<engine::BoxCollider>()->isTrigger = true; }, false, 0},
      {"moved to a layer the ray skips", [](SceneObject& w) { w.layer = Physics::IgnoreRaycastLayer; }, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture's own wall stands in the same place but on layer 8, which the mask below leaves
    // out. This one keeps the default layer 0.
    SceneObject& wall = make("Edited", {0, 1, 5});
    box(wall, {4, 2, 2});
    // Lets physics take in the wall as first built, so that the edit changes something it already
    // knows.
    steps(1);
    c.edit(wall);
    RaycastHit hit;
    // Only this wall and the gate trigger lie on the line; the gate is skipped by default.
    const bool hits = Physics::Raycast({0, 1, 0}, {0, 0, 1}, 30, 1 << 0, hit);
    EXPECT_EQ(hits, c.hits);
    // When the result is not the expected one, the hit may hold no collider, so its details are
    // compared only if both agree on a hit.
    if (hits && c.hits) {
      EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
      EXPECT_EQ(hit.collider, wall.GetComponent<engine::Collider>());
    }
    world.Destroy(wall);
    // The next case builds its wall in the same place, so this one has to be gone by then.
    steps(1);
  }
}

TEST_F(QueryTest, BadSceneValuesAreReportedOnceWithWhereAndWhat) {
  struct Case {
    const char* components;  // the components of one object, as a scene file writes them
    const char* message;
  };
  const Case cases[] = {
      {R"([{"kind": "BoxCollider", "size": [0, 1, 1]}])",
       "object Thing, BoxCollider: size must be positive in every axis, found [0, 1, 1]; the collider is left out"},
      {R"([{"kind": "SphereCollider", "radius": -1}])", "SphereCollider: radius must be positive, found -1"},
      {R"([{"kind": "CapsuleCollider", "direction": 5}])",
       "CapsuleCollider: direction must be 0 (X), 1 (Y) or 2 (Z), found 5"},
      {R"([{"kind": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1, 7]}])",
       "MeshCollider: triangles[2]: 7 is not a vertex index (0..2)"},
      {R"([{"kind": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, -1, 2]}])",
       "MeshCollider: triangles[1]: -1 is not a vertex index (0..2)"},
      {R"([{"kind": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1, 2, 0]}])",
       "MeshCollider: triangles: needs three indices per triangle, found 4"},
      {R"([{"kind": "Rigidbody", "mass": 0}, {"kind": "BoxCollider"}])",
       "Rigidbody: mass must be positive, found 0; 1 is used"},
      {R"([{"kind": "Rigidbody"}, {"kind": "GroundCollider"}])",
       "GroundCollider: a triangle mesh or ground cannot move with the Rigidbody on Thing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.components);
    const std::size_t from = engine::Log::written();
    load(std::string(R"({"objects": [{"name": "Thing", "position": [0, 3, 0], "components": )") + c.components + "}]}");
    steps(5);
    int matches = 0;
    for (const auto& l : engine::Log::since(from))
      if (l.level == engine::LogLevel::Error && l.text.find(c.message) != std::string::npos) ++matches;
    EXPECT_EQ(matches, 1);
    world.Destroy(*world.findPath("Thing"));
    steps(1);
  }
  EXPECT_EQ(world.failures(), 0u);
}

// A mask is an int with one bit for each layer from 0 to 31, so layer 40 has no bit of its own.
// The object counts as layer 0 instead, which the ray with mask 1 << 0 proves by hitting it.
TEST_F(QueryTest, LayerOutsideTheRangeIsReportedAndTreatedAsDefault) {
  load(
      R"({"objects": [{"name": "Odd", "layer": 40, "position": [0, 1, -5], "components": [{"kind": "BoxCollider"}]}]})");
  steps(1);
  bool reported = false;
  for (const auto& e : errorsSinceStart())
    reported |= e.find("object Odd, BoxCollider: the object's layer 40 is outside 0..31") != std::string::npos;
  EXPECT_TRUE(reported);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, -10}, {0, 0, 1}, 100, 1 << 0, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Odd");
}

// A wrong type or a field that may not be set makes the load itself throw, unlike the out-of-range
// values above, which load and are reported in the log. Nothing is adopted into the world, so
// there is nothing to destroy between cases.
TEST_F(QueryTest, SceneFilesNameThePhysicsFieldsAndTheirTypes) {
  struct Case {
    const char* component;
    const char* message;
  };
  const Case cases[] = {
      {R"({"kind": "BoxCollider", "size": "big"})", "/objects/0/components/0/size: expected an array of 3 numbers"},
      {R"({"kind": "Rigidbody", "mas": 3})", "Rigidbody has no field \"mas\""},
      {R"({"kind": "Rigidbody", "velocity": [1, 0, 0]})", "Rigidbody.velocity is run-time state"},
      {R"({"kind": "CapsuleCollider", "direction": 1.5})", "direction: expected an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    engine::SceneLoader loader(world);
    try {
      loader.loadSceneText(std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.component + "]}]}",
                           "test.json");
      // Reached only when the load did not throw.
      ADD_FAILURE() << "loaded";
    } catch (const engine::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace physics_test
