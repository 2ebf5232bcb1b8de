// Trigger enter / stay / exit and collision enter: who hears, how often, in what order, and
// what happens when objects leave the simulation or are moved by a script.
#include <algorithm>
#include <functional>

#include "engine/Registry.h"
#include "engine/physics/GroundCollider.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::SceneObject;

class ContactTest : public PhysicsFixture {
 protected:
  // A static trigger volume 2 m across at the origin, tagged like a checkpoint.
  SceneObject& trigger(const std::string& name = "Gate", Vec3 at = {0, 0, 0}) {
    SceneObject& t = make(name, at);
    t.tag = "Checkpoint";
    box(t, {2, 2, 2}).isTrigger = true;
    return t;
  }
  // A floating ball that can be sent through things.
  SceneObject& ball(const std::string& name, Vec3 at, Vec3 velocity = {0, 0, 0}) {
    SceneObject& b = make(name, at);
    b.tag = "Player";
    b.AddComponent<engine::SphereCollider>().radius = 0.25f;
    auto& rb = body(b);
    rb.useGravity = false;
    rb.velocity = velocity;
    return b;
  }
};

TEST_F(ContactTest, PassingThroughATriggerEntersOnceStaysEachStepAndExitsOnce) {
  Recorder& gate = recorder(trigger());
  SceneObject& b = ball("Ball", {-3, 0, 0}, {5, 0, 0});
  Recorder& runner = recorder(b);
  seconds(1.6f);  // through the 2 m gate and out the other side
  for (Recorder* r : {&gate, &runner}) {
    EXPECT_EQ(r->count("enter"), 1);
    EXPECT_EQ(r->count("exit"), 1);
    // Inside while the ball's 0.5 m overlaps the 2 m gate: 2.5 m at 5 m/s, 25 steps, give or take one.
    EXPECT_NEAR(r->count("stay"), 25, 1);
    ASSERT_FALSE(r->lines.empty());
    EXPECT_EQ(r->lines.front().rfind("enter", 0), 0u);
    EXPECT_EQ(r->lines.back().rfind("exit", 0), 0u);
  }
  // Each side is told about the other, whose tag game code reads.
  EXPECT_EQ(gate.lines.front(), "enter Ball");
  EXPECT_EQ(runner.lines.front(), "enter Gate");
}

// A bus has a solid body and a collider of its own on the root: the gate hears of each part,
// the bus's own components hear of the gate once, and a part's own object of its part.
TEST_F(ContactTest, ABodyWithTwoPartsInATriggerIsOneContactForTheBody) {
  Recorder& gate = recorder(trigger());
  SceneObject& bus = make("Bus", {-4, 0, 0});
  box(bus, {0.5f, 0.5f, 0.5f});
  SceneObject& shell = make("Shell", {-4, 0, 0}, &bus);
  box(shell, {2, 1, 1});
  auto& rb = body(bus);
  rb.useGravity = false;
  rb.velocity = {4, 0, 0};
  Recorder& busHears = recorder(bus);
  Recorder& shellHears = recorder(shell);
  int stepsInside = 0;
  for (int i = 0; i < 150; ++i) {
    const int before = busHears.count("stay");
    steps(1);
    stepsInside += busHears.count("stay") > before ? 1 : 0;
    EXPECT_LE(busHears.count("stay") - before, 1) << "one stay a step";
  }
  EXPECT_EQ(busHears.count("enter"), 1);
  EXPECT_EQ(busHears.count("exit"), 1);
  EXPECT_EQ(busHears.count("stay"), stepsInside);
  EXPECT_GT(stepsInside, 40);  // the shell's 4 m of overlap at 4 m/s
  EXPECT_EQ(shellHears.count("enter"), 1);
  EXPECT_EQ(shellHears.count("exit"), 1);
  EXPECT_EQ(gate.count("enter"), 2);
  EXPECT_EQ(gate.count("enter Bus"), 1);
  EXPECT_EQ(gate.count("enter Shell"), 1);

  // One part leaving the simulation while the other stays inside is no exit for the bus.
  rb.velocity = {0, 0, 0};
  bus.transform().setPosition({0, 0, 0});
  steps(2);
  ASSERT_EQ(busHears.count("enter"), 2);
  shell.GetComponent<engine::Collider>()->setEnabled(false);
  steps(2);
  EXPECT_EQ(busHears.count("exit"), 1);
  bus.GetComponent<engine::Collider>()->setEnabled(false);
  steps(1);
  EXPECT_EQ(busHears.count("exit"), 2);
}

TEST_F(ContactTest, ScriptedMovesAreSeenOnTheNextStep) {
  struct Case {
    const char* name;
    bool kinematic;
    bool moveTheTrigger;  // else the body is moved onto the trigger
  };
  const Case cases[] = {
      {"dynamic body moved onto a trigger", false, false},
      {"kinematic body moved onto a trigger", true, false},
      {"static trigger moved onto a body", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& t = trigger(std::string("Gate ") + c.name, {50, 0, 0});
    SceneObject& b = ball(std::string("Bus ") + c.name, {-50, 0, 0});
    b.GetComponent<engine::Rigidbody>()->isKinematic = c.kinematic;
    Recorder& gate = recorder(t);
    steps(3);
    ASSERT_EQ(gate.lines.size(), 0u);
    SceneObject& mover = c.moveTheTrigger ? t : b;
    mover.transform().setPosition(c.moveTheTrigger ? b.transform().position() : t.transform().position());
    steps(1);
    EXPECT_EQ(gate.count("enter"), 1);
    mover.transform().setPosition({0, 0, 200});
    steps(1);
    EXPECT_EQ(gate.count("exit"), 1);
    world.Destroy(t);
    world.Destroy(b);
    steps(1);
  }
}

// Scenery stands still: the step recomputes the bounds of what moves only, and a wall a
// script moves gets new bounds at once, so a body still runs into it where it now stands.
TEST_F(ContactTest, SceneryBoundsAreTakenWhenPlacedNotInEveryStep) {
  for (int i = 0; i < 40; ++i) box(make("Scenery" + std::to_string(i), {10.0f * static_cast<float>(i), -5, 30}));
  for (int i = 0; i < 10; ++i) trigger("Gate" + std::to_string(i), {10.0f * static_cast<float>(i), 0, -30});
  SceneObject& wall = make("Wall", {0, 0, 80});
  box(wall, {4, 4, 1});
  SceneObject& b = ball("Bus", {0, 0, 0});
  Recorder& bus = recorder(b);
  steps(2);
  EXPECT_EQ(physics->stats().boundsPerStep, 1u) << "only the ball moves";
  physics->setStaticBoundsEveryStep(true);
  EXPECT_EQ(physics->stats().boundsPerStep, 52u) << "the old way: everything, every step";
  physics->setStaticBoundsEveryStep(false);

  wall.transform().setPosition({0, 0, 3});
  b.GetComponent<engine::Rigidbody>()->velocity = {0, 0, 5};
  seconds(1);
  EXPECT_EQ(bus.count("hit Wall"), 1);
  EXPECT_LT(b.transform().position().z, 3) << "stopped by the wall where it now stands";
  EXPECT_EQ(physics->stats().boundsPerStep, 1u);
}

// A body at rest keeps its broadphase bounds, so only the trigger's own edit can bring it in.
TEST_F(ContactTest, ResizingAStillTriggerOverABodyAtRestEntersAndShrinkingItExits) {
  SceneObject& t = trigger("Gate", {0, 0, 0});
  Recorder& gate = recorder(t);
  SceneObject& b = ball("Ball", {4, 0, 0});
  steps(3);
  ASSERT_EQ(gate.lines.size(), 0u);
  auto& volume = *t.GetComponent<engine::BoxCollider>();
  volume.size = {10, 2, 2};
  steps(1);
  EXPECT_EQ(gate.count("enter"), 1);
  volume.center = {-4, 0, 0};
  steps(1);
  EXPECT_EQ(gate.count("exit"), 1);
  EXPECT_EQ(b.transform().position(), Vec3(4, 0, 0));
}

TEST_F(ContactTest, LeavingTheSimulationEndsTriggerContacts) {
  using Step = std::function<void(SceneObject & gate, SceneObject & ball)>;
  struct Case {
    const char* name;
    Step leave, comeBack;               // comeBack empty: the ball is gone for good
    bool gateHearsExit, ballHearsExit;  // an object that leaves hears nothing itself
  };
  auto collider = [](SceneObject& o) { return o.GetComponent<engine::Collider>(); };
  const Case cases[] = {
      {"ball deactivated", [](SceneObject&, SceneObject& b) { b.SetActive(false); },
       [](SceneObject&, SceneObject& b) { b.SetActive(true); }, true, false},
      {"gate deactivated", [](SceneObject& g, SceneObject&) { g.SetActive(false); },
       [](SceneObject& g, SceneObject&) { g.SetActive(true); }, false, true},
      {"ball's collider disabled", [&](SceneObject&, SceneObject& b) { collider(b)->setEnabled(false); },
       [&](SceneObject&, SceneObject& b) { collider(b)->setEnabled(true); }, true, true},
      // Turned solid, the gate pushes the ball out; it is put back before the gate opens again.
      {"gate turned solid", [&](SceneObject& g, SceneObject&) { collider(g)->isTrigger = false; },
       [&](SceneObject& g, SceneObject& b) {
         collider(g)->isTrigger = true;
         b.transform().setPosition({0.5f, 0, 0});
         b.GetComponent<engine::Rigidbody>()->velocity = {0, 0, 0};
       },
       true, true},
      {"ball destroyed", [](SceneObject&, SceneObject& b) { b.world().Destroy(b); }, Step{}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& g = trigger();
    SceneObject& b = ball("Ball", {0.5f, 0, 0});
    Recorder& gate = recorder(g);
    Recorder& runner = recorder(b);
    steps(2);
    ASSERT_EQ(gate.count("enter"), 1);
    ASSERT_EQ(runner.count("enter"), 1);
    c.leave(g, b);
    steps(2);
    EXPECT_EQ(gate.count("exit"), c.gateHearsExit ? 1 : 0);
    if (c.comeBack) {
      EXPECT_EQ(runner.count("exit"), c.ballHearsExit ? 1 : 0);
      c.comeBack(g, b);
      steps(1);
      EXPECT_EQ(gate.count("enter"), 2);
      world.Destroy(b);
    }
    world.Destroy(g);
    steps(1);
  }
}

TEST_F(ContactTest, DestroyingTheOtherSideReportsExitBeforeItGoes) {
  SceneObject& g = trigger();
  SceneObject& b = ball("Ball", {0.5f, 0, 0});
  Recorder& gate = recorder(g);
  steps(2);
  world.Destroy(b);
  world.frame(0);  // destruction happens at the end of this frame, no step runs
  EXPECT_EQ(gate.lines.back(), "exit Ball");
  steps(3);
  EXPECT_EQ(gate.count("exit"), 1);
}

TEST_F(ContactTest, OnlyContactsWithARigidBodyAreReported) {
  SceneObject& g = trigger();
  Recorder& gate = recorder(g);
  // Static scenery inside a static trigger, and a body's own trigger overlapping the body.
  box(make("Kerb", {0.5f, 0, 0}), {1, 0.2f, 1});
  SceneObject& bus = ball("Bus", {20, 0, 0});
  SceneObject& door = make("Door", {20, 0, 0}, &bus);
  box(door, {1, 1, 1}).isTrigger = true;
  Recorder& doorHears = recorder(door);
  steps(5);
  EXPECT_TRUE(gate.lines.empty());
  EXPECT_TRUE(doorHears.lines.empty());
  // The body's object hears what its parts' triggers meet.
  Recorder& busHears = recorder(bus);
  bus.transform().setPosition({0, 0, 0});
  steps(1);
  // Told once of the gate, which two of its colliders (the ball and the door trigger) are
  // in, and of the kerb, which its door trigger met.
  EXPECT_EQ(busHears.count("enter Gate"), 1);
  EXPECT_EQ(busHears.count("enter Kerb"), 1);
  EXPECT_EQ(gate.count("enter Bus"), 1);
}

TEST_F(ContactTest, KinematicBodiesPlacedByScriptsEnterAndLeaveTriggers) {
  // Traffic is kinematic and placed every step; a frozen bus is kinematic too.
  Recorder& gate = recorder(trigger());
  SceneObject& car = ball("Car", {-10, 0, 0});
  car.GetComponent<engine::Rigidbody>()->isKinematic = true;
  steps(2);
  // The gate spans x -1..1 and the ball is 0.5 m across.
  for (float x : {-6.0f, -1.0f, 0.0f, 1.0f, 3.0f}) {
    car.transform().setPosition({x, 0, 0});
    steps(1);
  }
  EXPECT_EQ(gate.lines, (std::vector<std::string>{"enter Car", "stay Car", "stay Car", "stay Car", "exit Car"}));
}

TEST_F(ContactTest, ContactsArriveInObjectCreationOrder) {
  SceneObject& g = trigger();
  recorder(g);
  std::vector<SceneObject*> balls;
  for (const char* n : {"A", "B", "C", "D"}) balls.push_back(&make(n, {0, 40, 0}));
  // Colliders and bodies join the simulation in another order than their objects were made.
  for (int i : {3, 1, 0, 2}) {
    balls[static_cast<std::size_t>(i)]->AddComponent<engine::SphereCollider>().radius = 0.2f;
    body(*balls[static_cast<std::size_t>(i)]).useGravity = false;
  }
  steps(1);
  journal().clear();
  for (SceneObject* b : balls) b->transform().setPosition({0, 0, 0});
  steps(1);
  std::vector<std::string> enters;
  for (const auto& l : journal())
    if (l.rfind("Gate: enter", 0) == 0) enters.push_back(l.substr(12));
  EXPECT_EQ(enters, (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(ContactTest, TriggerCallbackThatEndsTheContactStopsTheRestOfIt) {
  // A checkpoint that switches itself off when the bus arrives.
  struct OneShot : engine::Component {
    void OnTriggerEnter(engine::Collider&) override { gameObject().SetActive(false); }
  };
  auto& r = engine::Registry::instance();
  if (r.find("TestOneShot") == nullptr) r.add<OneShot>("TestOneShot");
  SceneObject& g = trigger();
  g.AddComponent<OneShot>();
  SceneObject& b = ball("Bus", {0.5f, 0, 0});
  Recorder& bus = recorder(b);
  steps(3);
  EXPECT_EQ(bus.lines, (std::vector<std::string>{"enter Gate", "exit Gate"}));
  EXPECT_EQ(world.failures(), 0u);
}

TEST_F(ContactTest, CollisionEnterOnceOnTouchdownWithTheContactSeenFromEachSide) {
  SceneObject& ground = make("Ground");
  ground.AddComponent<engine::GroundCollider>();
  Recorder& groundHears = recorder(ground);
  SceneObject& crate = make("Crate", {0, 2, 0});
  auto& part = box(make("Skid", {0, 1.8f, 0}, &crate), {1, 0.2f, 1});  // the part that lands
  body(crate, 5);
  Recorder& crateHears = recorder(crate);
  seconds(2);
  ASSERT_EQ(crateHears.collisions.size(), 1u);  // resting does not enter again
  ASSERT_EQ(groundHears.collisions.size(), 1u);
  const engine::Collision& c = crateHears.collisions[0];
  EXPECT_EQ(&c.gameObject(), &ground);
  EXPECT_EQ(c.rigidbody(), nullptr);
  ASSERT_GT(c.contactCount(), 0u);
  EXPECT_EQ(c.GetContact(0).thisCollider, &part);
  EXPECT_NEAR(c.GetContact(0).point.y, 0, 0.05f);
  EXPECT_GT(c.GetContact(0).normal.y, 0.99f);  // from the ground towards the crate
  EXPECT_LT(c.relativeVelocity.y, -2);         // it was falling onto the ground
  const engine::Collision& g = groundHears.collisions[0];
  EXPECT_EQ(&g.collider(), &part);
  EXPECT_EQ(g.rigidbody(), crate.GetComponent<engine::Rigidbody>());
  EXPECT_LT(g.GetContact(0).normal.y, -0.99f);
  EXPECT_GT(g.relativeVelocity.y, 2);
  // Lifted clear and dropped again, it touches down again.
  crate.transform().setPosition({0, 3, 0});
  seconds(2);
  EXPECT_EQ(crateHears.collisions.size(), 2u);
}

}  // namespace
}  // namespace physics_test
