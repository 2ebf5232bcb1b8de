#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Math.h"
#include "engine/UI.h"
#include "game/cameras/CameraAngleScript.h"
#include "game/cameras/VehicleCameraController.h"
#include "tests/cameras/CameraFixture.h"

namespace camtest {
namespace {

using engine::Vec3;
using game::VehicleCameraController;
using Mode = VehicleCameraController::Mode;
namespace math = engine::math;

// The main camera behind a bus at the origin, the orbit drag surface bound as in the game.
std::string chaseScene(const std::string& busExtra = "", const std::string& cameraRotation = "[0, 0, 0]") {
  // The busExtra text is pasted straight after the bus's position, so it must be empty or begin
  // with a comma, as in the rotation that other tests pass. The cameraRotation text is a whole
  // JSON array. The orbit surface starts inactive, and its press and release both call isdragging,
  // with true and false.
  return R"([
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 6, -12], "rotation": )" +
         cameraRotation + R"(,
     "components": [{"kind": "VehicleCameraController", "target": "Bus", "OrbitImage": "Canvas/Orbit"}]},
    {"name": "Bus", "tag": "Player", "position": [0, 0, 0])" +
         busExtra + R"(},
    {"name": "Other", "position": [10, 0, 0], "rotation": [0, 90, 0]},
    {"name": "Canvas", "components": [{"kind": "Canvas"}], "children": [
      {"name": "Orbit", "active": false, "components": [{"kind": "Image"}, {"kind": "EventTrigger",
        "pointerDown": [{"call": "Main Camera:VehicleCameraController.isdragging", "arg": true}],
        "pointerUp": [{"call": "Main Camera:VehicleCameraController.isdragging", "arg": false}]}]}]}])";
}

struct Chase : Scene {
  explicit Chase(const std::string& json = chaseScene()) : Scene(json) {}
  VehicleCameraController& cam() { return get<VehicleCameraController>("Main Camera"); }
  engine::Transform& camera() { return at("Main Camera"); }
  engine::Transform& bus() { return at("Bus"); }
  float heading() { return fieldOf<float>(cam(), "m_smoothTargetAngle"); }
  // Moves the bus at a constant velocity for n frames.
  void drive(const Vec3& velocity, int n) {
    // The move comes before the frame, so each frame sees a step of velocity times dt and measures
    // the given speed. At 3 m/s and 1/60 s that is 0.05 units a frame. A zero velocity still runs
    // the n frames.
    for (int i = 0; i < n; ++i) {
      bus().setPosition(bus().position() + velocity * static_cast<float>(ctx.dt));
      frames();
    }
  }
};

TEST(VehicleCameraModes, ButtonAndKeyStepThroughTheModesAlike) {
  struct Case {
    Mode from;
    int to;
  } cases[] = {
      {Mode::SmoothFollow, 2},  // chase to orbit
      {Mode::MouseOrbit, 1},    // and back
      {Mode::Fixed, 1},         // a fixed camera joins the cycle at chase
      {Mode::Front, 4},         // front counts on to a value no step moves
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.from));
    Chase s;
    s.cam().mode = c.from;
    s.cam().CameraButtonClicked();
    EXPECT_EQ(static_cast<int>(s.cam().mode), c.to);

    // The mode is put back so that the key path starts from the same place as the button path did
    // in the same scene.
    s.cam().mode = c.from;
    s.input().keyDown("C");
    s.frames();
    EXPECT_EQ(static_cast<int>(s.cam().mode), c.to);
    // Letting go of the key and running another frame must not count as a second press.
    s.input().keyUp("C");
    s.frames();
    EXPECT_EQ(static_cast<int>(s.cam().mode), c.to) << "a held key switches once";
  }
}

TEST(VehicleCameraModes, ModesOtherThanChaseAndOrbitLeaveTheCameraWhereItIs) {
  // These are the fixed mode, the front mode and the value that stepping on from front leads to.
  // The last has no name in the enum's use here, so it is reached by a cast.
  for (int m : {0, 3, 4}) {
    SCOPED_TRACE(m);
    Chase s;
    s.cam().mode = static_cast<Mode>(m);
    const Vec3 before = s.camera().position();
    const engine::Quat turned = s.camera().rotation();
    s.drive({0, 0, 5}, 30);
    EXPECT_TRUE(near(s.camera().position(), before));
    // A quaternion and its negative are the same turn, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::abs(glm::dot(s.camera().rotation(), turned)), 1.0f, 1e-6f);
  }
}

TEST(VehicleCameraModes, TheOrbitSurfaceIsShownOnlyInOrbitAndItsPressTurnsTheOrbit) {
  Chase s;
  engine::SceneObject& surface = s.ctx.object("Canvas/Orbit");
  // The surface is authored inactive, so it is switched on first; otherwise the check below would
  // pass without the chase camera doing anything.
  s.ctx.object("Canvas/Orbit").SetActive(true);
  s.frames();
  EXPECT_FALSE(surface.activeSelf()) << "the chase camera hides the drag surface";

  s.cam().CameraButtonClicked();
  s.frames();
  ASSERT_TRUE(surface.activeInHierarchy());

  // The yaw is kept as a base because the orbit's starting angle comes from the camera, and only
  // the change matters here.
  const float yaw = fieldOf<float>(s.cam(), "m_orbitX");
  s.input().mouseDelta = {40, 0};  // dragged without touching the surface
  s.frames();
  EXPECT_FLOAT_EQ(fieldOf<float>(s.cam(), "m_orbitX"), yaw);

  // The press goes through the pointer queue and the EventTrigger rather than a direct call, so
  // this also proves that the scene's binding reaches the controller. It takes effect when the
  // next frame runs.
  s.ctx.world().queuePointer({engine::PointerEvent::Down, &surface, {0, 0}, {0, 0}});
  s.frames();
  EXPECT_TRUE(fieldOf<bool>(s.cam(), "isdrag"));
  s.input().mouseDelta = {40, 0};  // "Mouse X" 4 at 5 degrees each
  s.frames();
  EXPECT_FLOAT_EQ(fieldOf<float>(s.cam(), "m_orbitX"), yaw + 20);
  s.ctx.world().queuePointer({engine::PointerEvent::Up, &surface, {0, 0}, {0, 0}});
  s.frames();
  EXPECT_FALSE(fieldOf<bool>(s.cam(), "isdrag"));

  s.cam().CameraButtonClicked();
  s.frames();
  EXPECT_FALSE(surface.activeSelf());
  EXPECT_TRUE(s.ctx.errors().empty());
}

TEST(VehicleCameraFollow, BelowOneMetrePerSecondTheHeadingHolds) {
  struct Case {
    float speed;
    bool turns;
  } cases[] = {
      {0.9f, false},  // creeping: the camera keeps the bus's heading
      {1.1f, true},   // driving: the heading swings toward the direction of travel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    Chase s;
    s.frames();
    ASSERT_FLOAT_EQ(s.heading(), 0);
    // Half a second of driving along +X, where the full heading would be 90. The heading is eased,
    // so the faster case only has to be past 60 by then, while the slower one must not have moved
    // at all.
    s.drive({c.speed, 0, 0}, 30);
    if (c.turns)
      EXPECT_GT(s.heading(), 60);
    else
      EXPECT_FLOAT_EQ(s.heading(), 0);
  }
}

TEST(VehicleCameraFollow, AChangedTargetsJumpIsMeasuredAsVelocity) {
  Chase s;
  s.frames();
  // The follow state is not reset: the step from the bus to "Other" reads as a dash along +X.
  s.cam().target = &s.at("Other");
  // The targets are 10 units apart, which in one frame of 1/60 s reads as 600 m/s along +X. The
  // heading swings most of the way to 90 in that single frame but does not reach it.
  s.frames();
  const float jumped = s.heading();
  EXPECT_GT(jumped, 80);
  EXPECT_LT(jumped, 90);
  s.frames(120);
  // "Other" itself faces 90, yet the heading stays just short of that, so the new target's own yaw
  // is not taken over while it stands still.
  EXPECT_FLOAT_EQ(s.heading(), jumped) << "held until the new target itself moves faster than 1 m/s";
}

TEST(VehicleCameraFollow, TheChaseCameraSettlesBehindTheHeadingItFollows) {
  struct Case {
    float busYaw;
    Vec3 velocity;
    bool followVelocity;
    Vec3 side;  // where the camera ends up, seen from the bus
  } cases[] = {
      {0, {0, 0, 0}, true, {0, 0, -1}},    // standing bus: behind it
      {90, {0, 0, 0}, false, {-1, 0, 0}},  // the bus's own heading
      {0, {0, 0, -3}, true, {0, 0, 1}},    // reversing: round in front of the nose
      {0, {0, 0, -3}, false, {0, 0, -1}},  // reversing on the heading: stays behind
      {0, {4, 0, 0}, true, {-1, 0, 0}},    // sliding sideways: behind the slide
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "yaw " << c.busYaw << " v.z " << c.velocity.z << " v.x " << c.velocity.x);
    Chase s(chaseScene(R"(, "rotation": [0, )" + std::to_string(c.busYaw) + ", 0]"));
    s.cam().smoothFollowSettings.followVelocity = c.followVelocity;
    // A moving bus covers a long way in these 15 seconds, 45 units at 3 m/s, so the camera's place
    // is judged from the bus and not from the origin.
    s.drive(c.velocity, 900);
    const Vec3 bus = s.bus().position();
    const Vec3 cam = s.camera().position();
    Vec3 flat = cam - bus;
    flat.y = 0;
    EXPECT_NEAR(glm::length(flat), 10, 1e-3f);
    EXPECT_TRUE(near(glm::normalize(flat), c.side, 0.01f));
    EXPECT_NEAR(cam.y, bus.y + 5, 1e-3f);
    // The aim point is half the camera's height setting above the bus, 5 / 2 = 2.5.
    const Vec3 lookAt = bus + Vec3(0, 2.5f, 0);
    EXPECT_TRUE(near(s.camera().forward(), glm::normalize(lookAt - cam), 1e-3f));
  }
}

TEST(VehicleCameraFollow, AFrozenFrameLeavesTheHeadingAlone) {
  Chase s;
  s.frames();
  s.ctx.setTimeScale(0);
  // The step is made while scaled time stands still, when a speed worked out as distance over time
  // would divide by zero; the finite checks would catch that. If the old position were still the
  // base after the freeze, the first running frame would read 5 units in 1/60 s, or 300 m/s, and
  // swing the heading toward +X.
  s.bus().setPosition({5, 0, 0});  // moved behind a dialog
  s.frames(3);
  EXPECT_FLOAT_EQ(s.heading(), 0);
  EXPECT_TRUE(std::isfinite(s.camera().position().x));
  s.ctx.setTimeScale(1);
  s.frames();
  EXPECT_FLOAT_EQ(s.heading(), 0) << "the move during the freeze is not taken for a dash";
  EXPECT_TRUE(std::isfinite(s.camera().position().x));
}

TEST(VehicleCameraFollow, WithoutATargetBothWorkingModesHoldTheCamera) {
  for (Mode m : {Mode::SmoothFollow, Mode::MouseOrbit}) {
    SCOPED_TRACE(static_cast<int>(m));
    Chase s;
    s.cam().mode = m;
    // The target is dropped before the first frame, so the camera must still be at its authored
    // place and not at one computed from the bus.
    s.cam().target.reset();  // a route's end
    s.frames(60);
    EXPECT_TRUE(near(s.camera().position(), {0, 6, -12}));
  }
}

TEST(VehicleCameraFollow, ResetTakesTheTargetsPlaceHeadingAndForwardPace) {
  Chase s(chaseScene(R"(, "rotation": [0, 90, 0])"));
  s.bus().setPosition({3, 1, 4});
  // No frame has run since the bus was moved, so the values below come from the reset alone. The
  // bus faces yaw 90, which makes its forward +X, and the starting velocity is 2 m/s along it.
  s.cam().ResetCamera();
  EXPECT_TRUE(near(fieldOf<Vec3>(s.cam(), "m_smoothLastPos"), {3, 1, 4}));
  EXPECT_TRUE(near(fieldOf<Vec3>(s.cam(), "m_smoothVelocity"), {2, 0, 0}));
  EXPECT_FLOAT_EQ(s.heading(), 90);

  s.cam().target.reset();
  s.cam().ResetCamera();
  EXPECT_TRUE(near(fieldOf<Vec3>(s.cam(), "m_smoothLastPos"), {3, 1, 4})) << "no target: nothing changes";
}

TEST(VehicleCameraFollow, TheCameraAngleTriggerDropsTheCameraUnderTheBus) {
  Chase s(R"([
    {"name": "Main Camera", "position": [0, 6, -12], "components": [{"kind": "VehicleCameraController", "target": "Bus"}]},
    {"name": "Bus", "tag": "Player", "position": [0, 10, 0], "children": [{"name": "Body", "tag": "sitcar"}]},
    {"name": "LowView", "components": [{"kind": "CameraAngleScript"}]}])");
  // The volume has no collider in this scene; entered is called directly, which leaves only the
  // tag check and the change of height to be tested.
  auto& trigger = s.get<game::CameraAngleScript>("LowView");
  trigger.entered(s.ctx.object("Bus"));  // the bus's own pivot is not the "sitcar" body
  EXPECT_FLOAT_EQ(s.cam().smoothFollowSettings.height, 5);
  trigger.entered(s.ctx.object("Bus/Body"));
  EXPECT_FLOAT_EQ(s.cam().smoothFollowSettings.height, -5);

  s.frames(900);
  const Vec3 cam = s.camera().position();
  // The bus is at 10 and the height is now -5, so the camera settles at 5. The aim point follows
  // the sign of the height as well, 10 - 2.5 = 7.5, and the camera looks up at the bus from below.
  EXPECT_NEAR(cam.y, 5, 1e-3f);
  EXPECT_TRUE(near(s.camera().forward(), glm::normalize(Vec3(0, 7.5f, 0) - cam), 1e-3f));
}

TEST(VehicleCameraOrbit, PitchAndDistanceStopAtTheirLimits) {
  struct Case {
    float mouseY;
    float scroll;
    bool drag;
    float pitch;
    float distance;
  } cases[] = {
      {-100, 0, true, 80, 10},   // dragged down past the top
      {100, 0, true, -20, 10},   // dragged up past the bottom
      {0, 1, true, 20, 5},       // a scroll that would bring it under 5
      {0, -10, true, 20, 50},    // and one that would take it past 50
      {-100, 1, false, 20, 10},  // nothing moves while the surface is not touched
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mouseY << " " << c.scroll << " " << c.drag);
    Chase s(chaseScene("", "[20, 0, 0]"));
    s.cam().mode = Mode::MouseOrbit;
    s.cam().isdragging(c.drag);
    s.input().setAxis("Mouse Y", c.mouseY);
    s.input().setAxis("Mouse ScrollWheel", c.scroll);
    s.frames();
    // Both values are the orbit's goals and not the eased pose, so one frame is enough to see them
    // stop at a limit. The pitch starts at 20 from the authored camera rotation and the distance
    // at 10.
    EXPECT_FLOAT_EQ(fieldOf<float>(s.cam(), "m_orbitY"), c.pitch);
    EXPECT_FLOAT_EQ(s.cam().orbitSettings.distance, c.distance);
  }
}

TEST(VehicleCameraOrbit, ACameraPitchedUpwardReadsAsNearly360AndClampsToTheTop) {
  Chase s(chaseScene("", "[-10, 30, 0]"));
  // Euler angles are read back in the range 0 to 360, so a pitch of -10 arrives as 350. These
  // values are there before any frame has run.
  EXPECT_NEAR(fieldOf<float>(s.cam(), "m_orbitY"), 350, 1e-3f);
  EXPECT_NEAR(fieldOf<float>(s.cam(), "m_orbitX"), 30, 1e-3f);
  s.cam().mode = Mode::MouseOrbit;
  s.frames();
  // The limits are -20 and 80, and 350 is above both, so it becomes 80 and not the -10 it stands
  // for. The clamp works without any drag.
  EXPECT_FLOAT_EQ(fieldOf<float>(s.cam(), "m_orbitY"), 80);
}

TEST(VehicleCameraOrbit, TheOrbitEasesToItsAnglesAndDistanceAndFollowsTheBus) {
  Chase s(chaseScene("", "[20, 0, 0]"));
  s.cam().mode = Mode::MouseOrbit;
  s.cam().orbitSettings.distance = 20;
  s.frames(900);
  const engine::Quat wanted = math::fromEuler({20, 0, 0});
  EXPECT_NEAR(std::abs(glm::dot(s.camera().rotation(), wanted)), 1.0f, 1e-5f);
  // At pitch 20 and distance 20 this offset is about (0, 6.8, -18.8), above and behind the bus.
  EXPECT_TRUE(near(s.camera().position(), wanted * Vec3(0, 0, -20)));

  s.bus().setPosition({7, 0, 3});
  // One frame is enough here because only the angles and the distance are eased; the offset is
  // added to the bus's current position at once.
  s.frames();
  EXPECT_TRUE(near(s.camera().position(), Vec3(7, 0, 3) + wanted * Vec3(0, 0, -20)));
}

TEST(VehicleCameraOrbit, ReEnablingTakesTheOrbitAnglesFromWhereTheCameraNowPoints) {
  Chase s;
  s.frames();
  s.cam().setEnabled(false);  // a hurdle smash hands the camera to the shake
  s.camera().setEulerAngles({15, 200, 0});
  s.cam().setEnabled(true);
  // No frame runs between enabling and this check, so the angles must be taken during the enabling
  // itself. Keeping the old ones would make the orbit start from where the camera pointed before
  // it was handed over.
  EXPECT_NEAR(fieldOf<float>(s.cam(), "m_orbitX"), 200, 1e-3f);
  EXPECT_NEAR(fieldOf<float>(s.cam(), "m_orbitY"), 15, 1e-3f);
}

}  // namespace
}  // namespace camtest
