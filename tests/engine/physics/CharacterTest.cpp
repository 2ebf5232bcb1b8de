// Walking capsules: speed on flat ground, walls and parked buses that stop them, steps they
// climb or not, falling, keeping still while hidden, script moves, and the triggers they carry.
#include <functional>

#include "engine/physics/CharacterController.h"
#include "engine/physics/GroundCollider.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::CharacterController;
using engine::SceneObject;

class CharacterTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    make("Ground").AddComponent<engine::GroundCollider>();
  }
  CharacterController& walker(Vec3 at = {0, 0, 0}) {
    SceneObject& w = make("Walker", at);
    return w.AddComponent<CharacterController>();
  }
};

TEST_F(CharacterTest, WalksAtTheAskedSpeedOnFlatGroundAndStopsWhenAskedToStop) {
  CharacterController& c = walker();
  seconds(0.5f);  // settle on the ground
  EXPECT_TRUE(c.isGrounded);
  EXPECT_NEAR(c.transform().position().y, 0, 0.05f);
  c.SimpleMove({0, 0, 1.5f});
  seconds(2);
  EXPECT_NEAR(c.transform().position().z, 3, 0.1f);
  EXPECT_NEAR(c.transform().position().x, 0, 0.01f);
  EXPECT_NEAR(c.velocity.z, 1.5f, 0.05f);
  c.SimpleMove({0, 0, 0});
  const float z = c.transform().position().z;
  seconds(1);
  EXPECT_NEAR(c.transform().position().z, z, 0.01f);
}

TEST_F(CharacterTest, WallsAndParkedBusesStopItStepsAreClimbedTriggersAreNotInTheWay) {
  struct Case {
    const char* name;
    std::function<void(CharacterTest&, float x)> build;  // something 2 m ahead (+z), in lane x
    bool passes;                                         // the walker gets past z = 3 within 4 s
  };
  const Case cases[] = {
      // A building wall.
      {"wall",
       [](CharacterTest& t, float x) {
         t.box(t.make("Wall", {x, 2, 2.5f}), {4, 4, 1});
       },
       false},
      // A kerb of 0.15 m and a stair step of 0.3 m are climbed.
      {"kerb",
       [](CharacterTest& t, float x) {
         t.box(t.make("Kerb", {x, 0.075f, 4}), {4, 0.15f, 4});
       },
       true},
      {"step",
       [](CharacterTest& t, float x) {
         t.box(t.make("Step", {x, 0.15f, 4}), {4, 0.3f, 4});
       },
       true},
      // A 0.8 m ledge is not.
      {"ledge",
       [](CharacterTest& t, float x) {
         t.box(t.make("Ledge", {x, 0.4f, 4}), {4, 0.8f, 4});
       },
       false},
      // A parked (kinematic) bus blocks like a wall.
      {"parked bus",
       [](CharacterTest& t, float x) {
         SceneObject& bus = t.make("Bus", {x, 1.5f, 3});
         t.box(bus, {4, 3, 2});
         t.body(bus, 10000).isKinematic = true;
       },
       false},
      // Trigger volumes are not in the way.
      {"trigger",
       [](CharacterTest& t, float x) {
         t.box(t.make("Zone", {x, 1, 2.5f}), {4, 2, 1}).isTrigger = true;
       },
       true},
  };
  std::vector<CharacterController*> walkers;
  float x = 0;
  for (const Case& k : cases) {
    k.build(*this, x);
    walkers.push_back(&walker({x, 0, 0}));
    x += 10;
  }
  for (CharacterController* w : walkers) w->SimpleMove({0, 0, 1.5f});
  seconds(4);
  for (std::size_t i = 0; i < walkers.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Vec3 p = walkers[i]->transform().position();
    EXPECT_EQ(p.z > 3, cases[i].passes) << "z = " << p.z;
    EXPECT_NEAR(p.x, 10.0f * static_cast<float>(i), 0.05f);  // pushed neither way
  }
  EXPECT_TRUE(errorsSinceStart().empty());
}

TEST_F(CharacterTest, FallsOntoTheGroundAndKeepsStillWhileHidden) {
  CharacterController& c = walker({0, 3, 0});
  seconds(2);
  EXPECT_NEAR(c.transform().position().y, 0, 0.05f);
  c.SimpleMove({1.5f, 0, 0});
  c.gameObject().SetActive(false);
  seconds(1);
  EXPECT_NEAR(c.transform().position().x, 0, 1e-4f);
  // Shown again it stands where it was and waits to be told to walk.
  c.gameObject().SetActive(true);
  seconds(1);
  EXPECT_NEAR(c.transform().position().x, 0, 1e-3f);
}

TEST_F(CharacterTest, AScriptMovePlacesItAndItWalksOnFromThere) {
  CharacterController& c = walker();
  seconds(0.2f);
  c.transform().setPosition({20, 0, 5});
  c.SimpleMove({0, 0, 1});
  seconds(1);
  const Vec3 p = c.transform().position();
  EXPECT_NEAR(p.x, 20, 0.01f);
  EXPECT_NEAR(p.z, 6, 0.1f);
}

TEST_F(CharacterTest, TriggersItCarriesOnAKinematicBodyMeetStaticTriggers) {
  SceneObject& post = make("Post", {0, 1, 3});
  box(post, {1, 2, 1}).isTrigger = true;
  Recorder& atPost = recorder(post);
  CharacterController& c = walker();
  body(c.gameObject()).isKinematic = true;
  SceneObject& reach = make("Reach", {0, 1, 0}, &c.gameObject());
  reach.tag = "challan";
  reach.AddComponent<engine::SphereCollider>().isTrigger = true;
  c.SimpleMove({0, 0, 1.5f});
  seconds(2);
  EXPECT_EQ(atPost.count("enter"), 1);
  ASSERT_FALSE(atPost.lines.empty());
  EXPECT_EQ(atPost.lines.front(), "enter Reach");
  // Rays see past the capsule: cameras and wheels do not hit walkers.
  engine::RaycastHit hit;
  EXPECT_FALSE(physics->raycast(c.transform().position() + Vec3(-3, 0.9f, 0), {1, 0, 0}, 6, -1, hit));
}

}  // namespace
}  // namespace physics_test
