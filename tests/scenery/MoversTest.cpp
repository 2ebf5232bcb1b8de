#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/scenery/Animation.h"
#include "game/scenery/PlanUpdownRightLeft.h"
#include "tests/cameras/CameraFixture.h"

namespace {

using camtest::Scene;

// Wraps the given fields in a scene with one object M. They are pasted in after the kind, so they
// must be comma-separated JSON pairs without braces. The uneven position and the heading of 30
// degrees let a test tell an untouched value from one reset to zero.
std::string mover(const std::string& fields) {
  return R"([{"name": "M", "position": [1, 2, 3], "rotation": [0, 30, 0],
             "components": [{"kind": "ObstacleAnimation", )" +
         fields + "}]}]";
}

struct Range {
  float lo, hi;
};

// Runs `seconds` of game time and returns the range a position axis swept.
Range sweep(Scene& s, int axis, double seconds) {
  // The limits start inverted, so the first sample replaces both. A frame runs before each sample,
  // which keeps the authored position out of the range.
  Range r{1e9f, -1e9f};
  const int n = static_cast<int>(seconds * 60);
  for (int i = 0; i < n; ++i) {
    s.frames();
    const float v = s.at("M").localPosition.get()[axis];
    r.lo = std::min(r.lo, v);
    r.hi = std::max(r.hi, v);
  }
  return r;
}

// The usual segment is C plus and minus half the height: C 2 and height 4 give 0..4, and
// isVerticalRoundMovement with C 1 and height 6 gives -2..4. isHorizontalLeft negates the whole
// segment, so C 5 and height 10 turn 0..10 into -10..0. isHorizontalPendolumRoundMovement is
// uneven: height 9 around 0 gives -3..6.
TEST(ObstacleAnimation, PositionModesSweepTheirSegments) {
  struct Case {
    const char* fields;
    int axis;
    float lo, hi;
  } cases[] = {
      // centred on C
      {R"("isVertical": true, "CenterofMovement": 0, "height": 10, "speed": 5)", 1, -5, 5},
      {R"("isHorizontalRight": true, "CenterofMovement": 2, "height": 4, "speed": 4)", 2, 0, 4},
      // mirrored through 0, not through C
      {R"("isHorizontalLeft": true, "CenterofMovement": 5, "height": 10, "speed": 5)", 2, -10, 0},
      // a third below C, two thirds above
      {R"("isHorizontalPendolumRoundMovement": true, "CenterofMovement": 0, "height": 9, "speed": 4.5)", 2, -3, 6},
      {R"("isVerticalRoundMovement": true, "CenterofMovement": 1, "height": 6, "speed": 3)", 1, -2, 4},
      // speed 0 holds the low end
      {R"("isVertical": true, "CenterofMovement": 0, "height": 10, "speed": 0)", 1, -5, -5},
      // the first flag wins: the bob runs, the swing does not
      {R"("isVertical": true, "isPendolumMovement": true, "height": 2, "speed": 1)", 1, -1, 1},
  };
  for (const Case& c : cases) {
    Scene s(mover(c.fields));
    const Range r = sweep(s, c.axis, 6);
    EXPECT_NEAR(r.lo, c.lo, 0.1f) << c.fields;
    EXPECT_NEAR(r.hi, c.hi, 0.1f) << c.fields;
  }
}

TEST(ObstacleAnimation, OnlyTheFirstFlagMovesAndTheUnusedFlagMovesNothing) {
  Scene both(mover(R"("isVertical": true, "isPendolumMovement": true, "height": 2, "speed": 1)"));
  Scene unused(mover(R"("isVerticalForwardRoundMovement": true, "speed": 3)"));
  both.frames(90);
  unused.frames(90);
  // The pendulum would have overwritten this rotation, so the untouched heading shows that it
  // never ran beside the bob.
  EXPECT_TRUE(camtest::near(both.at("M").localEulerAngles(), {0, 30, 0}, 0.01f));
  EXPECT_TRUE(camtest::near(unused.at("M").localPosition, {1, 2, 3}));
  EXPECT_TRUE(camtest::near(unused.at("M").localEulerAngles(), {0, 30, 0}, 0.01f));
}

TEST(ObstacleAnimation, SwingsOverwriteTheTiltAndTurnsAddToIt) {
  // A quarter period of sin(t) is pi/2 s: the pendulum stands at its full deflection.
  Scene pendulum(mover(R"("isPendolumMovement": true, "speed": 1, "MaxAngleDeflection": 40)"));
  // acos(-1) is pi, so this runs about 1.571 s, where sin is 1 and the angle equals
  // MaxAngleDeflection.
  pendulum.ctx.seconds(std::acos(-1.0) / 2);
  const engine::Vec3 e = pendulum.at("M").localEulerAngles();
  EXPECT_NEAR(e.x, 40, 0.5f);
  EXPECT_NEAR(e.y, 0, 0.01f);  // the authored heading is gone

  // Speed 0 is not the same as doing nothing: the swing still writes its angle of 0 on each frame
  // and wipes out the heading of 30.
  Scene still(mover(R"("isVerticalYAxisPingPong": true, "speed": 0)"));
  still.frames(30);
  EXPECT_TRUE(camtest::near(still.at("M").localEulerAngles(), {0, 0, 0}, 0.01f));

  // Swings about z and keeps the heading.
  Scene rocker(mover(R"("isVerticalZAxisPingPong": true, "speed": 1, "MaxAngleDeflection": 20)"));
  rocker.ctx.seconds(std::acos(-1.0) / 2);
  EXPECT_NEAR(rocker.at("M").localEulerAngles().y, 30, 0.5f);
  EXPECT_NEAR(rocker.at("M").localEulerAngles().z, 20, 0.5f);

  // 5 degrees a second per unit of speed, on top of the authored heading.
  Scene turner(mover(R"("isHorizantalYAxisFixMovementReverse": true, "speed": 2)"));
  // 60 frames are one second, and the reverse mode subtracts: 30 - 5 * 2 = 20.
  turner.frames(60);
  EXPECT_NEAR(turner.at("M").localEulerAngles().y, 20, 0.2f);
}

// The position stays as authored and isn't moved to the centre of movement. With 30 frames run, a
// warning for each frame would be counted 30 times.
TEST(ObstacleAnimation, AHeightOfZeroWarnsOnceAndHoldsStill) {
  Scene s(mover(R"("isVertical": true, "height": 0, "speed": 2)"));
  s.frames(30);
  const engine::Vec3 p = s.at("M").localPosition;
  EXPECT_TRUE(camtest::near(p, {1, 2, 3}));
  int warnings = 0;
  for (const auto& l : s.ctx.log())
    if (l.level == engine::LogLevel::Warning && l.text.find("height 0") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
}

TEST(ObstacleAnimation, MoversFreezeWhilePausedAndWindmillsDoNot) {
  Scene s(R"([
    {"name": "M", "components": [{"kind": "ObstacleAnimation", "isVertical": true, "height": 10, "speed": 3}]},
    {"name": "Lift", "components": [{"kind": "PlanUpdownRightLeft", "smooth": 1, "yPosUP": 50, "yPosDown": 0}]},
    {"name": "Mill", "components": [{"kind": "wind_rot"}]}])");
  // Lets the movers get going first, so the pause catches them away from their start.
  s.frames(20);
  const float y = s.at("M").localPosition.get().y;
  const float lift = s.at("Lift").localPosition.get().y;
  const float mill = s.at("Mill").localEulerAngles().y;
  s.ctx.setTimeScale(0);
  // wind_rot turns by a fixed amount per frame and ignores the time scale, so 100 paused frames
  // still add 100 * 0.05 = 5 degrees.
  s.frames(100);
  EXPECT_FLOAT_EQ(s.at("M").localPosition.get().y, y);
  EXPECT_FLOAT_EQ(s.at("Lift").localPosition.get().y, lift);
  EXPECT_NEAR(s.at("Mill").localEulerAngles().y - mill, 5.0f, 0.01f);  // 0.05 a frame
}

TEST(PlanUpdownRightLeft, ShuttlesBetweenItsHeights) {
  Scene s(R"([{"name": "Lift", "position": [0, 0, 0],
    "components": [{"kind": "PlanUpdownRightLeft", "smooth": 2, "yPosUP": 6, "yPosDown": 1}]}])");
  auto& lift = s.get<game::PlanUpdownRightLeft>("Lift");
  float lo = 1e9f, hi = -1e9f;
  bool wentDown = false;
  for (int i = 0; i < 300; ++i) {
    s.frames();
    const float y = s.at("Lift").localPosition.get().y;
    lo = std::min(lo, y);
    hi = std::max(hi, y);
    wentDown = wentDown || lift.downward;
  }
  EXPECT_TRUE(wentDown);
  // 20 units a second: a step of a third of a unit at 60 frames a second.
  EXPECT_NEAR(hi, 6.0f + 1.0f / 3, 0.35f);
  // The tolerance also has to admit the first sample, since the lift starts at 0, below yPosDown,
  // and is at about 0.33 after one step.
  EXPECT_NEAR(lo, 1.0f - 1.0f / 3, 0.35f);
}

TEST(PlanUpdownRightLeft, ALongFrameMovesExactlyTenUnits) {
  Scene s(R"([{"name": "Lift", "components": [{"kind": "PlanUpdownRightLeft", "smooth": 4, "yPosUP": 50}]}])", 0.3);
  s.frames();  // the frame in which it starts: Start and the first step
  const float before = s.at("Lift").localPosition.get().y;
  s.frames();
  EXPECT_NEAR(s.at("Lift").localPosition.get().y - before, 10.0f, 1e-4f);
}

// Eye names its target, while the lookAt on Statue names none and follows the object tagged
// Player. Blind has no target and must keep its rotation.
TEST(View, FacesItsTargetAndWarnsOnceWithoutOne) {
  Scene s(R"([
    {"name": "Target", "tag": "Player", "position": [10, 0, 0]},
    {"name": "Eye", "components": [{"kind": "View", "Target": "Target"}]},
    {"name": "Statue", "position": [0, 0, 10], "components": [{"kind": "lookAt"}]},
    {"name": "Blind", "rotation": [0, 45, 0], "components": [{"kind": "View"}]}])");
  s.frames(2);
  EXPECT_TRUE(camtest::near(s.at("Eye").forward(), {1, 0, 0}));
  EXPECT_TRUE(camtest::near(s.at("Statue").forward(), glm::normalize(engine::Vec3{10, 0, -10})));
  // Moving the target shows that the direction is worked out again on later frames: from (0, 0,
  // 10) to (0, 0, -10) is straight along -z.
  s.at("Target").setPosition({0, 0, -10});
  s.frames();
  EXPECT_TRUE(camtest::near(s.at("Statue").forward(), {0, 0, -1}));
  EXPECT_NEAR(s.at("Blind").localEulerAngles().y, 45, 0.01f);
  int warnings = 0;
  for (const auto& l : s.ctx.log())
    if (l.level == engine::LogLevel::Warning && l.text.find("no Target") != std::string::npos) ++warnings;
  // Three frames have run by now, so a count of one shows that the warning isn't repeated.
  EXPECT_EQ(warnings, 1);
}

}  // namespace
