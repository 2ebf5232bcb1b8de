#include <gtest/gtest.h>

#include <cmath>

#include "engine/Math.h"
#include "game/cameras/RealCamera.h"
#include "tests/cameras/CameraFixture.h"

namespace camtest {
namespace {

using engine::Vec3;
using game::RealCamera;

// One physics step per frame, so that a held key is sampled once a frame.
struct Rig : Scene {
  Rig()
      : Scene(R"([
          {"name": "Cam", "position": [0, 10, -10], "components": [{"kind": "RealCamera", "longRightTarget": "Right"}]},
          {"name": "Player", "tag": "Player", "rotation": [0, 90, 0]},
          {"name": "Right", "position": [50, 0, 0]}])",
              0.02) {
    RealCamera::righLong = false;
  }
  ~Rig() { RealCamera::righLong = false; }
  RealCamera& cam() { return get<RealCamera>("Cam"); }
  float distanceFactor() { return fieldOf<float>(cam(), "DistanceAway"); }
};

TEST(RealCamera, StartsAtThePlayersYawLess45AndADistanceFactorOfOne) {
  Rig r;
  r.frames();
  EXPECT_FLOAT_EQ(r.cam().rotateAround, 45);
  EXPECT_FLOAT_EQ(r.distanceFactor(), 1) << "the factor 0 is clamped up at the end of the first frame";
  EXPECT_EQ(r.cam().target.get(), &r.at("Player"));

  r.frames(300);
  const Vec3 cam = r.at("Cam").position();
  // The rotated (1, 1, 1) puts the camera sqrt(3) from the player's pivot.
  EXPECT_NEAR(glm::length(cam), std::sqrt(3.0f), 1e-3f);
  EXPECT_TRUE(near(r.at("Cam").forward(), glm::normalize(-cam), 1e-3f));
}

TEST(RealCamera, TheAxesTurnAndPullTheCamera) {
  Rig r;
  r.frames();
  r.input().setAxis("Horizontal", 1);
  r.frames(50);  // one second
  EXPECT_NEAR(r.cam().rotateAround, 45 + 180, 1e-3f);

  r.input().setAxis("Horizontal", 0);
  r.input().setAxis("Vertical", 0.25f);  // added per frame, not per second
  r.frames(2);
  EXPECT_FLOAT_EQ(r.distanceFactor(), 1.5f);
  r.frames(10);
  EXPECT_FLOAT_EQ(r.distanceFactor(), 2) << "maxDistance";
  r.input().setAxis("Vertical", -5);
  r.frames();
  EXPECT_FLOAT_EQ(r.distanceFactor(), 1) << "minDistance";
}

TEST(RealCamera, TheYawWrapsByResettingNotByReducing) {
  struct Case {
    float yaw;
    float after;
  } cases[] = {
      {361, 0},    // past 360: back to 0, not to 1
      {720, 0},    // however far past
      {360, 360},  // 360 itself is left alone
      {-5, 355},   // below 0: 360 is added
      {200, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaw);
    Rig r;
    r.frames();
    r.cam().rotateAround = c.yaw;
    r.frames();
    EXPECT_FLOAT_EQ(r.cam().rotateAround, c.after);
  }
}

TEST(RealCamera, HoldingCFlipsTheTargetOnEveryPhysicsStep) {
  Rig r;
  r.frames(30);
  r.input().keyDown("C");
  r.frames();
  EXPECT_TRUE(RealCamera::righLong);
  EXPECT_EQ(r.cam().target.get(), &r.at("Right"));
  EXPECT_TRUE(r.ctx.logged("right True"));

  r.frames();
  EXPECT_FALSE(RealCamera::righLong);
  EXPECT_FALSE(r.cam().target) << "no code gives the camera its other target";
  EXPECT_TRUE(r.ctx.logged("right False"));

  r.ctx.world().frame(0.06);  // three physics steps in one frame
  EXPECT_TRUE(RealCamera::righLong);
  r.ctx.world().frame(0.06);
  EXPECT_FALSE(RealCamera::righLong);
  r.input().keyUp("C");

  // Without a target the camera keeps its last pose.
  const Vec3 pos = r.at("Cam").position();
  const engine::Quat rot = r.at("Cam").rotation();
  r.input().setAxis("Horizontal", 1);
  r.frames(30);
  EXPECT_TRUE(near(r.at("Cam").position(), pos));
  EXPECT_NEAR(std::abs(glm::dot(r.at("Cam").rotation(), rot)), 1.0f, 1e-6f);
  EXPECT_TRUE(r.ctx.errors().empty());
}

}  // namespace
}  // namespace camtest
