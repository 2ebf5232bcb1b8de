// Leaving the bus, walking with the joystick, getting back in, and the traffic-fine ending,
// on a small scene of four buses, a walker and a fine post (onfoot_scene.json).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameKinds.h"
#include "game/cameras/VehicleCameraController.h"
#include "game/missions/ExitCarScript.h"
#include "game/missions/PlayerSitInCar.h"
#include "game/progress/GameplayScript.h"
#include "kit/Joystick.h"
#include "tests/engine/SceneContextFixture.h"

namespace {

using engine::Vec3;

std::string sceneText() {
  std::ifstream in(BUSGAME_TEST_DIR "/onfoot_scene.json");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class OnFootTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  // A new world with the scene, for each case of a table.
  void fresh() {
    game::registerAllKinds();
    ctxp.reset();
    ctxp = std::make_unique<enginetest::SceneContext>();
    world().own(engine::PhysicsWorld::attach(world()));
    world().setStore(std::make_unique<engine::SettingsStore>());
    game::GameplayScript::isGameComplete = false;
    ASSERT_FALSE(ctx().adopt(sceneText()).empty()) << ctx().error();
    ctx().frames(30);  // the buses settle on the ground
  }
  enginetest::SceneContext& ctx() { return *ctxp; }
  engine::World& world() { return ctx().world(); }
  engine::SceneObject& object(const std::string& p) { return ctx().object(p); }
  bool active(const std::string& p) { return object(p).activeInHierarchy(); }
  game::ExitCarScript& exitCar() { return ctx().component<game::ExitCarScript>("Level"); }
  game::VehicleCameraController& camera() { return ctx().component<game::VehicleCameraController>("Main Camera"); }
  bool kinematic(int bus) { return ctx().component<engine::Rigidbody>("Cars/Bus" + std::to_string(bus)).isKinematic; }
  void press(const std::string& p) {
    world().queuePointer({engine::PointerEvent::Click, &object(p), {0, 0}, {0, 0}});
    ctx().frames(1);
  }
  void hold(const std::string& key, double seconds) {
    world().input().keyDown(key);
    ctx().seconds(seconds);
    world().input().keyUp(key);
    ctx().frames(1);
  }

  std::unique_ptr<enginetest::SceneContext> ctxp;
};

TEST_F(OnFootTest, LeavingPlacesTheWalkerByTheSelectedBusFreezesEveryBusAndWatchesTheWalker) {
  struct Case {
    int bus;
    bool placed;  // a bus outside 1..4 leaves the walker where it was
  };
  for (const Case k : {Case{3, true}, Case{7, false}}) {
    SCOPED_TRACE(k.bus);
    fresh();
    world().store().SetInt("SelectedBus", k.bus);
    press("Canvas/Exit");
    const Vec3 at = object("Walker").transform().position();
    const Vec3 want = k.placed ? Vec3(42.5f, 0, 0) : Vec3(-30, 0, -30);
    EXPECT_NEAR(at.x, want.x, 0.01f);
    EXPECT_NEAR(at.z, want.z, 0.01f);
    for (int bus = 1; bus <= 4; ++bus) EXPECT_TRUE(kinematic(bus)) << bus;
    EXPECT_TRUE(active("Walker"));
    EXPECT_TRUE(active("Canvas/Joystick"));
    EXPECT_FALSE(active("Canvas/Exit"));
    EXPECT_FALSE(active("Canvas/Speedometer"));
    EXPECT_EQ(camera().target.get(), &object("Walker/Pivot").transform());
    EXPECT_FALSE(camera().smoothFollowSettings.followVelocity);
    EXPECT_TRUE(ctx().logged("Exit Car button Clicked"));
  }
}

TEST_F(OnFootTest, TheEnterButtonFollowsTheBusAndEnteringGivesTheBusBack) {
  world().store().SetInt("SelectedBus", 3);
  press("Canvas/Exit");
  ctx().frames(5);
  EXPECT_FALSE(active("Canvas/Enter"));
  // The camera looks along +z from behind: screen left is -x, towards bus 3's side.
  hold("A", 1.5);
  EXPECT_TRUE(active("Canvas/Enter"));
  EXPECT_TRUE(ctx().logged("here"));
  EXPECT_GT(object("Walker").transform().position().x, 41.2f);  // the bus is in the way
  // Anything leaving the reach hides the button; anything staying in it shows it again.
  object("Walker").transform().setPosition({46, 0, 0});
  ctx().frames(2);
  EXPECT_FALSE(active("Canvas/Enter"));
  object("Walker").transform().setPosition({41.55f, 0, 0});
  ctx().frames(2);
  ASSERT_TRUE(active("Canvas/Enter"));
  world().input().keyDown("X");
  ctx().frames(1);
  world().input().keyUp("X");
  EXPECT_EQ(camera().target.get(), &object("Cars/Bus3/Com").transform());
  EXPECT_TRUE(camera().smoothFollowSettings.followVelocity);
  for (int bus = 1; bus <= 4; ++bus) EXPECT_FALSE(kinematic(bus)) << bus;
  EXPECT_FALSE(active("Walker"));
  EXPECT_FALSE(active("Canvas/Joystick"));
  EXPECT_FALSE(active("Canvas/Enter"));
  EXPECT_TRUE(active("Canvas/Exit"));
  EXPECT_TRUE(active("Canvas/Speedometer"));
  // And out again, any number of times.
  press("Canvas/Exit");
  EXPECT_TRUE(active("Walker"));
  EXPECT_TRUE(kinematic(3));
}

TEST_F(OnFootTest, TheJoystickFollowsThePointerWithinItsRingAndSpringsBack) {
  press("Canvas/Exit");
  auto& stick = ctx().component<kit::Joystick>("Canvas/Joystick");
  engine::SceneObject& ring = object("Canvas/Joystick");
  auto pointer = [&](engine::PointerEvent::Type t, engine::Vec2 at) {
    world().input().mousePosition = at;
    world().queuePointer({t, &ring, at, {0, 0}});
    ctx().frames(1);
  };
  pointer(engine::PointerEvent::Down, {200, 200});
  EXPECT_NEAR(stick.x(), 0, 1e-4f);
  pointer(engine::PointerEvent::Drag, {270, 200});  // the ring's edge: full right
  EXPECT_NEAR(stick.x(), 1, 1e-3f);
  EXPECT_NEAR(stick.y(), 0, 1e-3f);
  pointer(engine::PointerEvent::Drag, {200, 500});  // far beyond the ring: full up, no more
  EXPECT_NEAR(stick.y(), 1, 1e-3f);
  pointer(engine::PointerEvent::Drag, {203, 202});  // inside the dead zone
  EXPECT_NEAR(stick.x(), 0, 1e-4f);
  EXPECT_NEAR(stick.y(), 0, 1e-4f);
  pointer(engine::PointerEvent::Drag, {200, 130});
  EXPECT_NEAR(stick.y(), -1, 1e-3f);
  pointer(engine::PointerEvent::Up, {200, 130});
  EXPECT_NEAR(stick.y(), 0, 1e-4f);
  // The knob eases home.
  auto& knob = ctx().component<engine::RectTransform>("Canvas/Joystick/Knob");
  ctx().seconds(0.5);
  EXPECT_NEAR(knob.anchoredPosition.y, 0, 1.0f);
  // Keys push it too, diagonals no further than the ring.
  world().input().keyDown("W");
  world().input().keyDown("D");
  ctx().frames(1);
  EXPECT_NEAR(stick.x() * stick.x() + stick.y() * stick.y(), 1, 1e-3f);
  EXPECT_GT(stick.x(), 0.7f);
  // Hidden, it reads nothing, and the walker stops.
  ring.SetActive(false);
  ctx().frames(1);
  EXPECT_NEAR(stick.x(), 0, 1e-6f);
  const Vec3 before = object("Walker").transform().position();
  ctx().seconds(0.5);
  EXPECT_NEAR(glm::length(object("Walker").transform().position() - before), 0, 1e-3f);
}

TEST_F(OnFootTest, TheWalkerFacesWhereItWalksAndKeepsTheWayItSetOffIn) {
  press("Canvas/Exit");
  engine::Transform& w = object("Walker").transform();
  const Vec3 start = w.position();
  hold("D", 2);  // screen right, the camera looking along +z: +x
  const Vec3 moved = w.position() - start;
  EXPECT_NEAR(moved.x, 3, 0.3f);  // about 1.5 m/s
  EXPECT_NEAR(moved.z, 0, 0.1f);  // straight on, though the camera swung round behind
  EXPECT_NEAR(engine::math::deltaAngle(w.eulerAngles().y, 90), 0, 1);
}

// Walking back toward the camera, the player's "down" stays down: the camera holds its side
// instead of swinging round behind the walker, so the next push of "up" walks away again and
// not back the way the walker came.
TEST_F(OnFootTest, WalkingTowardTheCameraDoesNotSwingItRound) {
  press("Canvas/Exit");
  engine::Transform& w = object("Walker").transform();
  engine::Transform& cam = object("Main Camera").transform();
  ctx().seconds(0.5);
  const float camYaw = cam.eulerAngles().y;
  const Vec3 start = w.position();
  hold("S", 2.5);  // toward the camera, which looks along +z: -z
  EXPECT_LT(w.position().z - start.z, -2.5f);
  ctx().seconds(1);
  EXPECT_NEAR(engine::math::deltaAngle(cam.eulerAngles().y, camYaw), 0, 20) << "the camera stayed on its side";
  const Vec3 back = w.position();
  hold("W", 2);  // up: away from the camera again, +z
  EXPECT_GT(w.position().z - back.z, 2.5f);
}

TEST_F(OnFootTest, TheFineEndingCompletesAfterTheDanceOrWithoutIt) {
  struct Case {
    bool dance;
    double completeAfter;  // seconds after the answer
  };
  for (const Case k : {Case{false, 2}, Case{true, 18}}) {
    SCOPED_TRACE(k.dance ? "yes" : "no");
    fresh();
    engine::Transform& body = object("Walker/Body").transform();
    press("Canvas/Exit");
    object("Walker").transform().setPosition({-20, 0, 19.5f});
    ctx().frames(3);
    ASSERT_TRUE(active("Canvas/FineDialog"));
    EXPECT_FALSE(active("Canvas/Joystick"));
    EXPECT_TRUE(ctx().logged("joystick false"));
    EXPECT_EQ(world().store().GetFloat("JoyStickValX", 9), 0.0f);
    EXPECT_EQ(world().store().GetFloat("JoyStickValY", 9), 0.0f);

    exitCar().OkButtonclicked();
    EXPECT_FALSE(active("Canvas/FineDialog"));
    EXPECT_FALSE(active("PostPath"));
    EXPECT_TRUE(active("Passenger"));
    EXPECT_TRUE(ctx().component<engine::Animator>("Passenger").enabled());
    EXPECT_FALSE(ctx().component<engine::AudioSource>("GPSound").isPlaying());
    // Touching the post again after paying does nothing.
    object("Walker").transform().setPosition({-25, 0, 10});
    ctx().frames(3);
    object("Walker").transform().setPosition({-20, 0, 19.5f});
    ctx().frames(3);
    EXPECT_FALSE(active("Canvas/FineDialog"));

    ctx().seconds(0.8);  // 0.9 s after the OK
    EXPECT_FALSE(active("Canvas/DanceDialog"));
    ctx().seconds(0.2);
    ASSERT_TRUE(active("Canvas/DanceDialog"));
    ctx().clearLog();
    if (k.dance)
      exitCar().DanceDialogYesButtonClicked();
    else
      exitCar().DanceDialogNoButtonClicked();
    EXPECT_FALSE(active("Canvas/DanceDialog"));
    ctx().seconds(1.1);
    EXPECT_EQ(active("Police"), k.dance);
    EXPECT_EQ(ctx().component<engine::AudioSource>("DanceSound").isPlaying(), k.dance);
    if (k.dance) {
      EXPECT_FALSE(active("Walker"));
      EXPECT_EQ(body.parent(), nullptr);
      EXPECT_TRUE(body.gameObject().activeInHierarchy());  // dancing on at the scene root
      EXPECT_NEAR(object("Police").transform().position().x, -20, 0.01f);
    }
    ctx().seconds(k.completeAfter - 1.1 - 0.1);
    EXPECT_FALSE(ctx().logged("ShowGameComplete"));
    ctx().seconds(0.2);
    EXPECT_TRUE(ctx().logged("ShowGameComplete"));
  }
}

TEST_F(OnFootTest, ACompletionAfterAnotherEndingDoesNothingAndAMissingDancerIsNamed) {
  game::GameplayScript::isGameComplete = true;
  exitCar().Gamecomplete();
  EXPECT_FALSE(ctx().logged("ShowGameComplete"));
  game::GameplayScript::isGameComplete = false;
  object("Walker/Body").transform().setParent(&object("Spots").transform());
  world().guard(&exitCar(), "test", [&] { engine::Registry::call(exitCar(), "StartDance", {}); });
  bool named = false;
  for (const auto& e : ctx().errors()) named = named || e.find("\"Body\" of PlayerAnimator") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(OnFootTest, TheFinalBayFreezesTheCarAndCompletesOnceUnlessTheLevelHasAlreadyEnded) {
  struct Case {
    bool alreadyOver;  // the clock ran out before the car was parked
  };
  for (const Case k : {Case{false}, Case{true}}) {
    SCOPED_TRACE(k.alreadyOver ? "already over" : "in time");
    fresh();
    world().store().SetInt("SelectedBus", 1);
    game::GameplayScript::isGameComplete = k.alreadyOver;
    object("Cars/Bus1").transform().setPosition({0, 0, 40});
    ctx().seconds(1.5);
    EXPECT_EQ(kinematic(1), !k.alreadyOver);
    EXPECT_EQ(active("FinalBay/parking path"), k.alreadyOver);
    ctx().seconds(8);  // the car stays: one completion, not one per frame
    int completions = 0;
    for (const auto& l : ctx().log()) completions += l.text.find("skipped ShowGameComplete()") != std::string::npos;
    EXPECT_EQ(completions, k.alreadyOver ? 0 : 1);
  }
}

}  // namespace
