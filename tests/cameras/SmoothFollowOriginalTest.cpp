#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Math.h"
#include "game/cameras/SmoothFollowOriginal.h"
#include "tests/cameras/CameraFixture.h"

namespace camtest {
namespace {

using engine::Vec3;
using game::SmoothFollowOriginal;
namespace math = engine::math;

// The anchors ride on the bus, each a little higher than the last.
const char* kAnchored = R"([
  {"name": "Cam", "position": [0, 5, -10], "components": [{"kind": "SmoothFollowOriginal"}]},
  {"name": "Bus", "tag": "Player", "position": [0, 3, 0], "rotation": [0, 30, 0], "children": [
    {"name": "SmoothFollow", "position": [0, 1, 0]},
    {"name": "RightLong", "position": [0, 2, 0], "rotation": [0, 90, 0]},
    {"name": "LeftLong", "position": [0, 0, 0], "rotation": [0, -90, 0]}]}])";

struct Chase : Scene {
  Chase() : Scene(kAnchored) {}
  SmoothFollowOriginal& cam() { return get<SmoothFollowOriginal>("Cam"); }
  // The left anchor's yaw works out as 30 - 90 = -60, so the angle is wrapped into one turn, here
  // to 300, to compare the same however many turns the stored value holds.
  float wantedAngle() { return math::repeat(fieldOf<float>(cam(), "wantedRotationAngle"), 360); }
  float wantedHeight() { return fieldOf<float>(cam(), "wantedHeight"); }
};

TEST(SmoothFollowOriginal, TheChosenAnchorSetsTheWantedHeadingAndHeight) {
  struct Case {
    std::vector<int> statuses;
    float angle;
    float height;  // twice the bus's height, plus 5, plus the anchor's own rise
  } cases[] = {
      {{}, 30, 12},       // the behind view from the first frame
      {{0}, 120, 13},     // long right: its local yaw 90 on the bus's 30
      {{0, 2}, 300, 11},  // long left after long right: the later choice wins
      {{2, 1}, 30, 12},   // back behind
      {{5}, 30, 12},      // no such view: nothing changes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.statuses.size() << " calls, angle " << c.angle);
    Chase s;
    s.frames();
    // The calls come back to back with no frame between them, so only the view left chosen at the
    // end can shape the next frame.
    for (int st : c.statuses) s.cam().ChangeCameraAngle(st);
    s.frames();
    EXPECT_NEAR(s.wantedAngle(), c.angle, 1e-3f);
    // For the long right view the sum is 2 * 3 + 5 + 2 = 13; the left anchor has no rise of its
    // own and gives 11.
    EXPECT_NEAR(s.wantedHeight(), c.height, 1e-3f);
  }
}

TEST(SmoothFollowOriginal, AnUnknownViewOnlyWritesADebugLine) {
  Chase s;
  s.frames();
  s.cam().ChangeCameraAngle(0);
  s.ctx.clearLog();
  s.cam().ChangeCameraAngle(5);
  EXPECT_TRUE(s.cam().righLong);
  EXPECT_FALSE(s.cam().smoothfollow);
  EXPECT_FALSE(s.cam().leftlong);
  ASSERT_EQ(s.ctx.log().size(), 1u);
  EXPECT_EQ(s.ctx.log()[0].text, " ");
}

TEST(SmoothFollowOriginal, TheCameraEasesOntoTheLongRightViewAndLooksAtTheBus) {
  Chase s;
  s.frames();
  s.cam().ChangeCameraAngle(0);
  // Fifteen seconds at 1/60 s a frame, enough for the easing to close to within the tolerances
  // below.
  s.frames(900);
  const Vec3 bus = s.at("Bus").position();
  const Vec3 cam = s.at("Cam").position();
  EXPECT_NEAR(s.at("Cam").eulerAngles().y, 120, 0.01f);
  // At yaw 120 forward is about (0.87, 0, -0.5), so ten units behind the bus is an offset of about
  // (-8.7, 0, 5).
  const Vec3 behind = math::angleAxis(120, math::up()) * math::forward() * -10.0f;
  EXPECT_TRUE(near({cam.x, 0, cam.z}, {bus.x + behind.x, 0, bus.z + behind.z}));
  EXPECT_NEAR(cam.y, 13, 1e-3f);
  EXPECT_TRUE(near(s.at("Cam").forward(), glm::normalize(bus - cam), 1e-3f));
}

TEST(SmoothFollowOriginal, MissingAnchorsLeaveTheWantedPoseAsItWas) {
  Scene s(R"([
    {"name": "Cam", "components": [{"kind": "SmoothFollowOriginal"}]},
    {"name": "Bus", "tag": "Player", "position": [0, 3, 0], "rotation": [0, 30, 0]}])");
  s.frames(10);
  auto& cam = s.get<SmoothFollowOriginal>("Cam");
  // The view still counts as chosen; only the pose that would have come from its anchor stays at
  // zero.
  EXPECT_TRUE(cam.smoothfollow);
  EXPECT_FLOAT_EQ(fieldOf<float>(cam, "wantedRotationAngle"), 0);
  EXPECT_FLOAT_EQ(fieldOf<float>(cam, "wantedHeight"), 0);
  EXPECT_TRUE(s.ctx.errors().empty());
}

}  // namespace
}  // namespace camtest
