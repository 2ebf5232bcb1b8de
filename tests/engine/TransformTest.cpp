// Transforms and the angle helpers: the game steers, aims cameras and lerps headings with
// these, and a sign or wrap mistake shows up as a bus driving backwards.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace {
using engine::Quat;
using engine::Vec3;
using engine::World;
namespace math = engine::math;

// Largest distance between two points that Near still accepts by default; tests that compare
// degrees pass a wider one.
constexpr float kEps = 1e-4f;

::testing::AssertionResult Near(const Vec3& got, const Vec3& want, float eps = kEps) {
  // The tolerance is on the length of the whole difference, not on each axis. A NaN in any
  // component makes the comparison false, so it fails instead of slipping through.
  if (glm::length(got - want) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want (" << want.x
                                       << ", " << want.y << ", " << want.z << ")";
}

// Angles compare around the circle: 359.99997 and 0 are the same heading.
float AngleGap(float a, float b) { return std::abs(math::deltaAngle(a, b)); }

::testing::AssertionResult SameRotation(const Quat& a, const Quat& b) {
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped. Normalizing both first keeps d a plain cosine of half the angle between them.
  const float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
  // Because d is the cosine of half the angle, 1 - 1e-5 lets through a difference of about half a
  // degree.
  if (d > 1 - 1e-5f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ, |dot| = " << d;
}

// Each test gets a fresh world with a child under a parent. The world must stay declared first:
// members are built in order, and both references come from it.
class TransformTest : public ::testing::Test {
 protected:
  World world;
  engine::SceneObject& parent = world.createObject("Parent");
  engine::SceneObject& child = world.createObject("Child", &parent.transform());
};

TEST_F(TransformTest, WorldAndLocalPositionUnderARotatedScaledParent) {
  parent.transform().localPosition = {1, 0, 0};
  parent.transform().setLocalEulerAngles({0, 90, 0});
  parent.transform().localScale = {2, 2, 2};
  child.transform().localPosition = {1, 0, 0};
  // The parent's yaw of 90 turns its +X to world -Z, and its scale doubles the offset.
  EXPECT_TRUE(Near(child.transform().position(), {1, 0, -2}));

  // Setting a world position has to undo the parent's pose: (1, 4, 0) less the parent's (1, 0, 0)
  // is (0, 4, 0), the yaw leaves Y alone, and the scale of 2 halves it to (0, 2, 0).
  child.transform().setPosition({1, 4, 0});
  EXPECT_TRUE(Near(child.transform().localPosition, {0, 2, 0}));
  EXPECT_TRUE(Near(child.transform().position(), {1, 4, 0}));
  EXPECT_TRUE(Near(child.transform().lossyScale(), {2, 2, 2}));

  const Vec3 p{3, -1, 7};
  EXPECT_TRUE(Near(child.transform().inverseTransformPoint(child.transform().transformPoint(p)), p));

  // Re-parenting keeps the world pose; without keepWorld the local pose stays instead.
  child.transform().setLocalEulerAngles({0, 30, 0});
  // The parent's yaw of 90 and the child's own 30 add up, as both turn about the same axis.
  EXPECT_NEAR(child.transform().eulerAngles().y, 120, 1e-3);
  child.transform().setParent(nullptr);
  EXPECT_TRUE(Near(child.transform().position(), {1, 4, 0}));
  EXPECT_NEAR(child.transform().eulerAngles().y, 120, 1e-3);
  // Once detached, the child's local position equals its world one, (1, 4, 0). With false that
  // local value is kept, so the child moves in the world instead.
  child.transform().setParent(&parent.transform(), false);
  EXPECT_TRUE(Near(child.transform().localPosition, {1, 4, 0}));
}

TEST_F(TransformTest, EulerAnglesReadBackBetween0And360) {
  struct Case {
    Vec3 set;
    Vec3 read;
    const char* why;
  };
  const Case cases[] = {
      {{-10, 0, 0}, {350, 0, 0}, "a pitch of -10 reads 350"},
      {{0, -90, 0}, {0, 270, 0}, "a negative yaw wraps"},
      {{0, 0, -45}, {0, 0, 315}, "a negative roll wraps"},
      {{0, 370, 0}, {0, 10, 0}, "past a full turn wraps"},
      {{0, 360, 0}, {0, 0, 0}, "a full turn reads as none"},
      {{30, 45, 60}, {30, 45, 60}, "all three axes apply Z, then X, then Y, and come back so"},
      {{-20, 200, -30}, {340, 200, 330}, "all three negative or large at once"},
      {{100, 0, 0}, {80, 180, 180}, "a pitch past 90 reads as its twin below 90"},
  };
  // Each row is checked three ways: every angle lies in [0, 360), it matches the expected reading,
  // and the angles read back rebuild the rotation that was set.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    child.transform().setLocalEulerAngles(c.set);
    const Vec3 e = child.transform().localEulerAngles();
    for (int i = 0; i < 3; ++i) {
      // The range needs checks of its own, because AngleGap takes 360 and 0 for the same heading.
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
      EXPECT_LT(AngleGap(e[i], c.read[i]), 1e-2f) << "axis " << i << " reads " << e[i];
    }
    // This holds even where the numbers differ from those set: a pitch of 100 comes back as 180 -
    // 100 = 80, with yaw and roll each turned by 180.
    EXPECT_TRUE(SameRotation(math::fromEuler(e), math::fromEuler(c.set)));
  }
}

TEST_F(TransformTest, EulerReadBackAtStraightUpAndDownStillNamesTheSameRotation) {
  for (float pitch : {90.0f, -90.0f}) {
    // At these pitches yaw and roll turn about the same line, so many pairs give one rotation: at
    // 90 only yaw minus roll counts (30 - 40 = -10), at -90 only their sum (70). Hence the test
    // compares rotations, not angles.
    const Quat q = math::fromEuler({pitch, 30, 40});
    EXPECT_TRUE(SameRotation(math::fromEuler(math::toEuler(q)), q)) << "pitch " << pitch;
  }
}

TEST_F(TransformTest, AxesFollowTheGameConventions) {
  struct Case {
    Vec3 euler;
    Vec3 forward;
    const char* why;
  };
  const Case cases[] = {
      {{0, 90, 0}, {1, 0, 0}, "a yaw of +90 turns forward to the right"},
      {{90, 0, 0}, {0, -1, 0}, "a positive pitch looks down"},
      {{0, 180, 0}, {0, 0, -1}, "half a turn looks back"},
  };
  for (const Case& c : cases) {
    parent.transform().setEulerAngles(c.euler);
    EXPECT_TRUE(Near(parent.transform().forward(), c.forward)) << c.why;
  }
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
  struct Case {
    Vec3 target;
    const char* why;
  };
  const Case cases[] = {
      {{10, 0, 0}, "to the right"},
      {{0, 10, 10}, "up and ahead"},
      {{-3, -4, -5}, "behind and below"},
      {{0, 10, 0}, "straight up, where the up hint is useless"},
  };
  // A moved and turned parent makes lookAt convert between world and local space. The child ends
  // up at (2, 1, 0) in the world, so a direction taken from its local position would be wrong.
  parent.transform().localPosition = {2, 0, 0};
  parent.transform().setLocalEulerAngles({0, 45, 0});
  child.transform().localPosition = {0, 1, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    child.transform().lookAt(c.target);
    const Vec3 from = child.transform().position();
    EXPECT_TRUE(Near(child.transform().forward(), glm::normalize(c.target - from)));
    const Vec3 up = child.transform().up();
    // The forward check above says nothing about up, which could be NaN by itself if the sideways
    // axis came from a zero-length cross product.
    EXPECT_FALSE(std::isnan(up.x) || std::isnan(up.y) || std::isnan(up.z));
  }
  // Looking ahead and up keeps the object upright: no roll, pitch reads 315.
  parent.transform().setParent(nullptr);
  // The first argument is w, so this is the identity rotation.
  parent.transform().localRotation = Quat(1, 0, 0, 0);
  parent.transform().localPosition = {0, 0, 0};
  parent.transform().lookAt({0, 10, 10});
  // The target is as far up as ahead, which is 45 degrees; positive pitch looks down, so it is -45
  // and reads 315. Near compares raw degrees here, so a yaw of 359.99 would fail.
  EXPECT_TRUE(Near(parent.transform().eulerAngles(), {315, 0, 0}, 1e-2f));
  // A target at its own position leaves the rotation alone.
  const Quat before = parent.transform().rotation();
  // The direction to the target has zero length here, and normalizing it would give NaN.
  parent.transform().lookAt(parent.transform().position());
  EXPECT_TRUE(SameRotation(parent.transform().rotation(), before));
}

TEST_F(TransformTest, RotateAboutAnAxisInSelfAndWorldSpace) {
  child.transform().setEulerAngles({0, 90, 0});  // facing +X
  child.transform().rotate({1, 0, 0}, 90);       // about its own right, which is world -Z
  EXPECT_TRUE(Near(child.transform().forward(), {0, -1, 0}));

  child.transform().setEulerAngles({0, 90, 0});
  child.transform().rotate({1, 0, 0}, 90, true);  // about world X, which is its forward
  EXPECT_TRUE(Near(child.transform().forward(), {1, 0, 0}));
  // Turning about its own forward leaves forward as it was, so only up shows that the rotation
  // took place.
  EXPECT_TRUE(Near(child.transform().up(), {0, 0, 1}));

  // Under a turned parent, self space stays self space.
  parent.transform().setEulerAngles({0, 90, 0});
  child.transform().localRotation = Quat(1, 0, 0, 0);
  // Two steps of 45 on top of the parent's 90 make 180, which also shows that rotate adds to the
  // current rotation.
  child.transform().rotate({0, 1, 0}, 45);
  child.transform().rotate({0, 1, 0}, 45);
  EXPECT_NEAR(child.transform().eulerAngles().y, 180, 1e-3);

  parent.transform().localRotation = Quat(1, 0, 0, 0);
  parent.transform().localPosition = {1, 0, 0};
  // The position swings round the pivot, from +X to -Z, and the object turns by the same 90.
  parent.transform().rotateAround({0, 0, 0}, {0, 1, 0}, 90);
  EXPECT_TRUE(Near(parent.transform().position(), {0, 0, -1}));
  EXPECT_NEAR(parent.transform().eulerAngles().y, 90, 1e-3);
}

TEST(AngleMath, LerpAngleGoesTheShortWayAcross0And360) {
  struct Case {
    float a, b, t, want;
    const char* why;
  };
  const Case cases[] = {
      {350, 10, 0.5f, 0, "up across 360"},
      {10, 350, 0.5f, 0, "down across 0"},
      {0, 270, 0.5f, 315, "a target 270 ahead is 90 behind"},
      {170, -170, 0.5f, 180, "around 180 with a negative target"},
      {0, 90, 2, 90, "t past 1 stops at the target"},
      {0, 90, -1, 0, "t below 0 stays at the start"},
      {720, 30, 1, 30, "whole turns in the start do not count"},
  };
  // AngleGap is used because the result may land on either side of the wrap: from 350 to 10 the
  // way is +20, and half of it gives 360, which counts as 0.
  for (const Case& c : cases)
    EXPECT_LT(AngleGap(math::lerpAngle(c.a, c.b, c.t), c.want), 1e-3f)
        << c.why << ": got " << math::lerpAngle(c.a, c.b, c.t);
  // The gap is signed, from the first angle to the second: 10 - 350 = -340 wraps to +20, and
  // swapping the two gives -20.
  EXPECT_FLOAT_EQ(math::deltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(math::deltaAngle(10, 350), -20);
}

TEST(AngleMath, SlerpTakesTheShortArcAndClampsT) {
  const Quat a = math::fromEuler({0, 10, 0});
  const Quat b = math::fromEuler({0, 350, 0});
  // The two headings are 20 apart across 0; the long way round would meet at 180.
  EXPECT_LT(AngleGap(math::toEuler(math::slerp(a, b, 0.5f)).y, 0), 1e-3f);
  // The same rotation written with the opposite sign still takes the short arc.
  const Quat ninety = math::fromEuler({0, 90, 0});
  // The dot product with the negated quaternion is negative. Unless one side is flipped first, the
  // halfway point lies on the long arc and reads 225 instead of 45.
  EXPECT_NEAR(math::toEuler(math::slerp(Quat(1, 0, 0, 0), -ninety, 0.5f)).y, 45, 1e-3);
  EXPECT_TRUE(SameRotation(math::slerp(a, ninety, 7), ninety));
  EXPECT_TRUE(SameRotation(math::slerp(a, ninety, -1), a));
}

}  // namespace
