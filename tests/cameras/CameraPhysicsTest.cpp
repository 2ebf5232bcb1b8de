// The camera components on the physics layer: the occlusion ray and the trigger volumes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Looks.h"
#include "game/cameras/RealCamera.h"
#include "game/cameras/VehicleCameraController.h"
#include "tests/cameras/CameraFixture.h"

namespace camtest {
namespace {

using engine::Vec3;

TEST(RealCameraOcclusion, AnObstacleOnTheOccluderLayersPullsTheCameraInFrontOfIt) {
  struct Case {
    int wallLayer;
    int mask;
    bool slides;
  } cases[] = {
      {8, 1 << 8, true},   // an occluder
      {8, 1 << 9, false},  // a wall on a layer the camera sees through
      {8, 0, false},       // no occluder layers at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "layer " << c.wallLayer << " mask " << c.mask);
    // The player faces 45 degrees, so the camera's yaw is 0 and it sits off to -X and -Z; the
    // wall's near face is the plane z = -0.7.
    Scene s(R"([
      {"name": "Cam", "components": [{"kind": "RealCamera", "CamOcclusion": )" +
                std::to_string(c.mask) + R"(}]},
      {"name": "Player", "tag": "Player", "rotation": [0, 45, 0]},
      {"name": "Wall", "layer": )" +
                std::to_string(c.wallLayer) + R"(, "position": [0, 1, -0.8],
       "components": [{"kind": "BoxCollider", "size": [6, 6, 0.2]}]}])",
            0.02);
    game::RealCamera::righLong = false;
    auto& cam = s.get<game::RealCamera>("Cam");
    s.frames(2);
    const Vec3 mask = fieldOf<Vec3>(cam, "camMask");
    const Vec3 wanted = fieldOf<Vec3>(cam, "camPosition");
    ASSERT_LT(mask.z, -0.7f) << "the unobstructed place must lie behind the wall";
    if (c.slides) {
      // Where the line from the follow point (0, 2, 0) to the unobstructed place meets the wall,
      // then half a unit out along the wall's normal (+Z), at the unobstructed height.
      const Vec3 follow{0, 2, 0};
      const float t = (-0.7f - follow.z) / (mask.z - follow.z);
      const Vec3 hit = follow + (mask - follow) * t;
      EXPECT_TRUE(near(wanted, {hit.x, mask.y, -0.2f}));
    } else {
      EXPECT_TRUE(near(wanted, mask, 0));
    }
    const Vec3 early = s.at("Cam").position();
    EXPECT_FALSE(near(early, wanted, 0.05f)) << "eased, not jumped";
    s.frames(300);
    EXPECT_TRUE(near(s.at("Cam").position(), wanted));
  }
}

TEST(CameraTriggers, HurdlesDrivenThroughTheVolumeTurnSeeThroughAndBack) {
  Scene s(R"([
    {"name": "Volume", "components": [
      {"kind": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]},
      {"kind": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"kind": "TransparentScript", "trans": {"color": [1, 1, 1, 0.3], "transparent": true}}]},
    {"name": "Barrel", "tag": "Hurdle", "position": [50, 0, 0], "components": [
      {"kind": "BoxCollider"}, {"kind": "MeshRenderer", "materials": [{"color": [1, 0, 0, 1]}]}]}])",
          0.02);
  auto& look = s.get<engine::MeshRenderer>("Barrel").materials;
  const std::vector<engine::Material> own = look;
  s.frames(2);
  s.at("Barrel").setPosition({0, 0, 0});
  s.frames(3);
  ASSERT_EQ(look.size(), 1u);
  EXPECT_TRUE(look[0].transparent);
  s.at("Barrel").setPosition({50, 0, 0});
  s.frames(3);
  EXPECT_EQ(look, own);
  EXPECT_TRUE(s.ctx.errors().empty());
}

TEST(CameraTriggers, TheCameraAngleVolumeLowersTheChaseCameraForTheBusBody) {
  Scene s(R"([
    {"name": "Main Camera", "components": [{"kind": "VehicleCameraController", "target": "Bus"}]},
    {"name": "LowView", "components": [{"kind": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]},
                                       {"kind": "CameraAngleScript"}]},
    {"name": "Bus", "position": [50, 0, 0], "components": [{"kind": "Rigidbody", "isKinematic": true}],
     "children": [{"name": "Body", "tag": "sitcar", "components": [{"kind": "BoxCollider"}]}]}])",
          0.02);
  auto& cam = s.get<game::VehicleCameraController>("Main Camera");
  s.frames(2);
  EXPECT_FLOAT_EQ(cam.smoothFollowSettings.height, 5);
  s.at("Bus").setPosition({0, 0, 0});
  s.frames(3);
  EXPECT_FLOAT_EQ(cam.smoothFollowSettings.height, -5);
  s.at("Bus").setPosition({50, 0, 0});
  s.frames(3);
  EXPECT_FLOAT_EQ(cam.smoothFollowSettings.height, -5) << "leaving changes nothing";
}

}  // namespace
}  // namespace camtest
