// Rigid bodies: gravity, rest on every kind of ground and shape, drag, forces, kinematic
// following, scripts writing pose and motion, and repeatable runs.
#include <cmath>
#include <functional>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/GroundCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::SceneObject;

class BodyTest : public PhysicsFixture {};

// A flat 40 x 40 square at y = 0 as two triangles.
void meshGround(engine::MeshCollider& m) {
  m.vertices = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
  m.triangles = {0, 2, 1, 0, 3, 2};
}

TEST_F(BodyTest, BodiesComeToRestOnTheGroundAtTheHeightTheirShapeGives) {
  struct Case {
    const char* name;
    std::function<void(BodyTest&, SceneObject& ground)> makeGround;
    std::function<void(BodyTest&, SceneObject& body)> makeShape;
    float restY;  // of the body object's origin
  };
  const Case cases[] = {
      // Endless plane, unit box: its centre half a metre up.
      {"plane+box", [](BodyTest&, SceneObject& g) { g.AddComponent<engine::GroundCollider>(); },
       [](BodyTest& t, SceneObject& b) { t.box(b); }, 0.5f},
      // Large static box as ground, top face at y = 0.
      {"box ground",
       [](BodyTest& t, SceneObject& g) {
         t.box(g, {40, 2, 40}, {0, -1, 0});
       },
       [](BodyTest& t, SceneObject& b) { t.box(b); }, 0.5f},
      // Triangle mesh ground, sphere offset above its origin.
      {"mesh+offset sphere", [](BodyTest&, SceneObject& g) { meshGround(g.AddComponent<engine::MeshCollider>()); },
       [](BodyTest&, SceneObject& b) {
         auto& s = b.AddComponent<engine::SphereCollider>();
         s.center = {0, 0.2f, 0};
       },
       0.3f},
      // Capsule standing on end: half its height.
      {"standing capsule", [](BodyTest&, SceneObject& g) { g.AddComponent<engine::GroundCollider>(); },
       [](BodyTest&, SceneObject& b) { b.AddComponent<engine::CapsuleCollider>(); }, 1.0f},
      // Capsule along Z lies down: its radius.
      {"lying capsule", [](BodyTest&, SceneObject& g) { g.AddComponent<engine::GroundCollider>(); },
       [](BodyTest&, SceneObject& b) { b.AddComponent<engine::CapsuleCollider>().direction = 2; }, 0.5f},
      // Object scale grows the box.
      {"scaled box", [](BodyTest&, SceneObject& g) { g.AddComponent<engine::GroundCollider>(); },
       [](BodyTest& t, SceneObject& b) {
         b.transform().localScale = {2, 2, 2};
         t.box(b);
       },
       1.0f},
      // A collider on a child object is part of the body: the body rests on it.
      {"child part", [](BodyTest&, SceneObject& g) { g.AddComponent<engine::GroundCollider>(); },
       [](BodyTest& t, SceneObject& b) { t.box(t.make("Part", b.transform().position() + Vec3(0, 1, 0), &b)); }, -0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& ground = make(std::string("Ground ") + c.name, {100.0f * static_cast<float>(&c - cases), 0, 0});
    c.makeGround(*this, ground);
    SceneObject& b = make(std::string("Body ") + c.name, ground.transform().position() + Vec3(0, 3, 0));
    body(b);
    c.makeShape(*this, b);
    seconds(3);
    EXPECT_NEAR(b.transform().position().y, c.restY, 0.03f);
    EXPECT_NEAR(b.GetComponent<engine::Rigidbody>()->velocity.y, 0, 0.05f);
    EXPECT_GT(b.transform().up().y, 0.999f);
  }
}

TEST_F(BodyTest, DragScalesVelocityByOneOverOnePlusDragTimesStep) {
  struct Case {
    float drag, angularDrag;
    int steps;
  };
  const Case cases[] = {
      {0, 0, 10},     // no drag: motion kept exactly
      {1, 0.5f, 25},  // moderate
      {10, 4, 50},    // heavy
  };
  const float dt = world.time().fixedDeltaTime;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    SceneObject& o = make("Puck", {0, 10, 0});
    box(o);
    auto& rb = body(o);
    rb.useGravity = false;
    rb.drag = c.drag;
    rb.angularDrag = c.angularDrag;
    rb.velocity = {10, 0, 0};
    rb.angularVelocity = {0, 2, 0};
    steps(c.steps);
    EXPECT_NEAR(rb.velocity.x, 10 / std::pow(1 + c.drag * dt, c.steps), 1e-3f);
    EXPECT_NEAR(rb.angularVelocity.y, 2 / std::pow(1 + c.angularDrag * dt, c.steps), 1e-3f);
    world.Destroy(o);
    steps(1);
  }
}

TEST_F(BodyTest, ForcesActDuringTheNextStepByTheirMode) {
  struct Case {
    engine::ForceMode mode;
    float expectedVelocity;  // after one step, mass 2, push of 10 along X
  };
  const float dt = world.time().fixedDeltaTime;
  const Case cases[] = {
      {engine::ForceMode::Force, 10 / 2.0f * dt},
      {engine::ForceMode::Acceleration, 10 * dt},
      {engine::ForceMode::Impulse, 10 / 2.0f},
      {engine::ForceMode::VelocityChange, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    SceneObject& o = make("Crate", {0, 10, 0});
    box(o);
    auto& rb = body(o, 2);
    rb.useGravity = false;
    steps(1);
    rb.AddForce({10, 0, 0}, c.mode);
    steps(1);
    EXPECT_NEAR(rb.velocity.x, c.expectedVelocity, 1e-4f);
    steps(1);  // forces do not carry over into later steps
    EXPECT_NEAR(rb.velocity.x, c.expectedVelocity, 1e-4f);
    world.Destroy(o);
    steps(1);
  }
}

TEST_F(BodyTest, ForceAwayFromTheCentreOfMassSpinsTheBody) {
  SceneObject& o = make("Crate", {0, 10, 0});
  box(o);
  auto& rb = body(o);
  rb.useGravity = false;
  rb.centerOfMass = {0, -0.25f, 0};
  steps(1);
  // Pushing +X above the centre of mass turns +Y towards +X: a spin about -Z.
  rb.AddForceAtPosition({10, 0, 0}, o.transform().position() + Vec3(0, 0.75f, 0), engine::ForceMode::Impulse);
  steps(1);
  EXPECT_NEAR(rb.velocity.x, 10, 1e-3f);
  EXPECT_LT(rb.angularVelocity.z, -1);
  EXPECT_NEAR(rb.angularVelocity.x, 0, 1e-4f);
}

TEST_F(BodyTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  make("Ground").AddComponent<engine::GroundCollider>();
  SceneObject& pusher = make("Pusher", {-3, 0.5f, 0});
  box(pusher);
  auto& k = body(pusher);
  k.isKinematic = true;
  SceneObject& ball = make("Ball", {0, 0.5f, 0});
  ball.AddComponent<engine::SphereCollider>();
  auto& rb = body(ball);
  steps(10);
  for (int i = 0; i < 50; ++i) {
    pusher.transform().setPosition(pusher.transform().position() + Vec3(0.05f, 0, 0));
    steps(1);
  }
  EXPECT_NEAR(pusher.transform().position().x, -0.5f, 1e-4f);  // gravity and contacts leave it be
  EXPECT_NEAR(pusher.transform().position().y, 0.5f, 1e-4f);
  EXPECT_GT(ball.transform().position().x, 0.3f);
  EXPECT_GT(rb.velocity.x, 0.5f);
}

TEST_F(BodyTest, ScriptsCanPlaceABodyAndSetItsMotion) {
  make("Ground").AddComponent<engine::GroundCollider>();
  SceneObject& o = make("Crate", {0, 0.5f, 0});
  box(o);
  auto& rb = body(o);
  steps(20);
  // Placed somewhere else it carries on from there, not from where the simulation had it.
  o.transform().setPosition({5, 4, 0});
  steps(1);
  EXPECT_NEAR(o.transform().position().x, 5, 1e-4f);
  EXPECT_GT(o.transform().position().y, 3.9f);
  steps(100);
  EXPECT_NEAR(o.transform().position().y, 0.5f, 0.03f);
  // A velocity written by a script is what it moves with.
  rb.velocity = {0, 5, 0};
  steps(1);
  EXPECT_GT(o.transform().position().y, 0.55f);
  EXPECT_NEAR(rb.velocity.y, 5 - 9.81f * world.time().fixedDeltaTime, 0.05f);
}

TEST_F(BodyTest, BodyWithoutGravityOrCollidersFloatsWhereItWasPut) {
  SceneObject& o = make("Marker", {1, 2, 3});
  auto& rb = body(o);
  rb.useGravity = false;
  steps(20);
  EXPECT_EQ(o.transform().position(), Vec3(1, 2, 3));
  // Switching gravity on at run time takes effect.
  rb.useGravity = true;
  steps(10);
  EXPECT_LT(o.transform().position().y, 1.9f);
}

TEST_F(BodyTest, ReactivatedBodyStartsAtRestWhereItsObjectIs) {
  SceneObject& o = make("Crate", {0, 10, 0});
  box(o);
  auto& rb = body(o);
  steps(20);
  ASSERT_LT(rb.velocity.y, -1);
  o.SetActive(false);
  o.transform().setPosition({0, 20, 0});
  steps(5);
  EXPECT_EQ(o.transform().position(), Vec3(0, 20, 0));
  o.SetActive(true);
  steps(1);
  EXPECT_NEAR(rb.velocity.y, -9.81f * world.time().fixedDeltaTime, 1e-3f);
  EXPECT_NEAR(o.transform().position().y, 20, 0.01f);
}

// Two worlds built and driven alike land their bodies on the same bits.
TEST(BodyRepeatability, SameSceneSameResult) {
  registerTestKinds();
  auto run = [] {
    engine::World world;
    auto physics = engine::PhysicsWorld::attach(world);
    world.createObject("Ground").AddComponent<engine::GroundCollider>();
    std::vector<engine::SceneObject*> crates;
    for (int i = 0; i < 12; ++i) {
      auto& o = world.createObject("Crate" + std::to_string(i));
      o.transform().setPosition(
          {0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 2)});
      o.AddComponent<engine::BoxCollider>();
      o.AddComponent<engine::Rigidbody>();
      crates.push_back(&o);
    }
    for (int i = 0; i < 200; ++i) world.frame(world.time().fixedDeltaTime);
    std::vector<Vec3> out;
    out.reserve(crates.size());
    for (auto* c : crates) out.push_back(c->transform().position());
    return out;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace physics_test
