#include <gtest/gtest.h>

#include <string>

#include "engine/SettingsStore.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/cameras/VehicleCameraController.h"
#include "game/missions/CheckPointScript.h"
#include "game/missions/FanRotationScript.h"
#include "game/missions/StuntFinalPosition.h"
#include "game/missions/VehicleGameControl.h"
#include "game/progress/GameplayScript.h"
#include "tests/cameras/CameraFixture.h"

namespace {

using camtest::fieldOf;
using camtest::Scene;
using game::GameplayScript;
using game::StuntFinalPosition;

// A kinematic stand-in for the bus (its body box on a child tagged "sitcar", as on the real
// buses), a track with its checkpoint group, a final platform and the chase camera.
std::string track(const std::string& groupChildren) {
  // The caller's text lands inside the Group's children array, so an empty string gives a group
  // without children, and several checkpoints need commas between them.
  return R"([
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 5, -10],
     "components": [{"kind": "VehicleCameraController", "target": "Bus"}]},
    {"name": "Splash", "active": false},
    {"name": "Bus", "tag": "Player", "components": [
       {"kind": "Rigidbody", "isKinematic": true, "useGravity": false},
       {"kind": "VehicleGameControl", "waterParticels": "Splash"}],
     "children": [{"name": "body", "tag": "sitcar",
       "components": [{"kind": "BoxCollider", "center": [0, 2, 0], "size": [2.5, 2.2, 12]}]}]},
    {"name": "Track", "children": [
      {"name": "Group", "tag": "TrackCheckPoints", "children": [)" +
         groupChildren + R"(]},
      {"name": "Final", "position": [0, 1, 200],
       "components": [{"kind": "BoxCollider", "isTrigger": true, "size": [10, 4, 10]}, {"kind": "StuntFinalPosition"}]}]}])";
}

// The bus body covers y 0.9 to 3.1 and z 6 either way; this trigger covers y 0 to 4 and half a
// unit of z either way. Checkpoints 40 apart are therefore touched one at a time.
std::string checkpoint(int n, float z) {
  return R"({"name": "CP)" + std::to_string(n) + R"(", "tag": "CheckPoint", "position": [0, 2, )" + std::to_string(z) +
         R"(], "components": [{"kind": "BoxCollider", "isTrigger": true, "size": [12, 4, 1]}]})";
}

class StuntTrack : public ::testing::Test {
 protected:
  void SetUp() override {
    GameplayScript::isGameComplete = false;
    game::CheckPointScript::isOver = false;
    StuntFinalPosition::isOver = true;  // left over from an earlier run: start-up clears it
  }
  // The bus is placed, not moved, so it touches nothing on the way: going from 0 to 200 skips a
  // checkpoint at 40. The frames afterwards give the triggers time to report.
  void driveTo(Scene& s, float z) {
    s.at("Bus").setPosition({0, 0, z});
    s.frames(3);
  }
  bool shown(Scene& s, const char* path) { return s.ctx.object(path).activeSelf(); }
};

TEST_F(StuntTrack, CheckpointsShowOneAtATimeInTurn) {
  Scene s(track(checkpoint(1, 40) + "," + checkpoint(2, 80) + "," + checkpoint(3, 120)));
  s.frames();
  auto& control = s.get<game::VehicleGameControl>("Bus");
  EXPECT_TRUE(shown(s, "Track/Group/CP1"));
  EXPECT_FALSE(shown(s, "Track/Group/CP2"));
  EXPECT_FALSE(shown(s, "Track/Group/CP3"));
  // The third is not yet shown, so driving through its place counts nothing.
  driveTo(s, 120);
  EXPECT_EQ(fieldOf<int>(control, "checkPointachieved"), 0);
  driveTo(s, 40);
  EXPECT_FALSE(shown(s, "Track/Group/CP1"));
  EXPECT_TRUE(shown(s, "Track/Group/CP2"));
  driveTo(s, 80);
  EXPECT_TRUE(shown(s, "Track/Group/CP3"));
  EXPECT_FALSE(s.ctx.logged("All CheckPoitns Completed"));
  driveTo(s, 120);
  EXPECT_FALSE(shown(s, "Track/Group/CP3"));
  // The early visit to 120 added nothing, so the three counted are 40, 80 and the second visit to
  // 120.
  EXPECT_EQ(fieldOf<int>(control, "checkPointachieved"), 3);
  EXPECT_TRUE(s.ctx.logged("All CheckPoitns Completed"));
  EXPECT_FALSE(GameplayScript::isGameComplete);  // only the final platform wins
}

TEST_F(StuntTrack, AnEmptyGroupWarnsAndTheRunGoesOn) {
  Scene s(track(""));
  s.frames();
  EXPECT_EQ(s.ctx.world().failures(), 0u);
  bool warned = false;
  for (const auto& l : s.ctx.log())
    warned = warned || (l.level == engine::LogLevel::Warning && l.text.find("empty") != std::string::npos);
  EXPECT_TRUE(warned);
  driveTo(s, 200);
  // SetUp left this flag true and start-up clears it, so true here comes from reaching the
  // platform, with no checkpoint passed.
  EXPECT_TRUE(StuntFinalPosition::isOver);
}

TEST_F(StuntTrack, NoGroupWarnsOnlyOnAStuntTrack) {
  for (int mode : {1, 3}) {
    Scene s(R"([{"name": "Bus", "tag": "Player", "components": [{"kind": "VehicleGameControl"}]}])");
    // The mode has to be in the store before the first frames run, since those are the frames that
    // log the warning.
    s.ctx.world().store().SetInt("SelectedMode", mode);
    s.frames();
    int warnings = 0;
    // Warnings are counted whatever they say, so mode 1 must log none at all.
    for (const auto& l : s.ctx.log()) warnings += l.level == engine::LogLevel::Warning ? 1 : 0;
    EXPECT_EQ(warnings, mode == 3 ? 1 : 0) << "mode " << mode;
    EXPECT_EQ(s.ctx.world().failures(), 0u);
  }
}

TEST_F(StuntTrack, TheFinalPlatformWinsOnceAndNotAfterAFail) {
  {
    Scene s(track(checkpoint(1, 40)));
    s.frames();
    EXPECT_FALSE(StuntFinalPosition::isOver);
    driveTo(s, 200);
    EXPECT_TRUE(GameplayScript::isGameComplete);
    EXPECT_TRUE(StuntFinalPosition::isOver);
    // The name logged is that of the child carrying the collider, not of the Bus object above it.
    EXPECT_TRUE(s.ctx.logged("Stunt Final Pos body"));
    EXPECT_FALSE(s.get<game::VehicleCameraController>("Main Camera").target);
    EXPECT_TRUE(
        s.ctx.world().isInvoking(*s.ctx.object("Track/Final").GetComponent("StuntFinalPosition"), "GameComplete"));
  }
  // The first half leaves isGameComplete true, which would decide the second half too early, so
  // the flags are set afresh.
  SetUp();
  {
    // A fail zone or the clock decided first.
    Scene s(track(checkpoint(1, 40)));
    s.frames();
    GameplayScript::isGameComplete = true;
    driveTo(s, 200);
    // The platform is reached exactly as before, but a run already decided is left alone: the
    // camera keeps its target and no GameComplete call is scheduled.
    EXPECT_FALSE(StuntFinalPosition::isOver);
    EXPECT_TRUE(s.get<game::VehicleCameraController>("Main Camera").target);
    EXPECT_FALSE(
        s.ctx.world().isInvoking(*s.ctx.object("Track/Final").GetComponent("StuntFinalPosition"), "GameComplete"));
  }
}

// A fall ends the run as failed (the failed dialog tells why and offers Restart) instead of
// reloading the level behind the player's back; once the level has ended, nothing more.
TEST_F(StuntTrack, WaterSplashesAndFailsTheRunOnceButNotAfterAWin) {
  Scene s(track(checkpoint(1, 40)));
  s.frames();
  auto& control = s.get<game::VehicleGameControl>("Bus");
  auto& water = s.ctx.world().createObject("Sea");
  water.tag = "Water";
  auto& waterBox = water.AddComponent<engine::BoxCollider>();
  engine::Collision hit(waterBox, nullptr);
  control.OnCollisionEnter(hit);
  // The splash travels with the bus from now on.
  EXPECT_TRUE(shown(s, "Bus/Splash"));
  EXPECT_TRUE(s.ctx.logged("Game Over"));
  EXPECT_TRUE(GameplayScript::isGameComplete);
  EXPECT_FALSE(s.ctx.world().isInvoking(control, "DisableParicles"));
  s.frames(100);
  EXPECT_FALSE(s.ctx.world().scenePending()) << "the level is not thrown away behind the player";

  GameplayScript::isGameComplete = false;
  StuntFinalPosition::isOver = true;  // left over from a track won earlier: this level runs on
  control.OnCollisionEnter(hit);
  EXPECT_TRUE(GameplayScript::isGameComplete);

  GameplayScript::isGameComplete = true;  // won: the bus rolled off the platform
  control.OnCollisionEnter(hit);
  EXPECT_FALSE(s.ctx.world().scenePending());
}

TEST_F(StuntTrack, FanTurnsAQuarterEveryThreeSecondsAndTakesBackItsTag) {
  Scene s(R"([{"name": "Fan", "tag": "Hurdle", "rotation": [0, 90, 0], "components": [{"kind": "FanRotationScript"}]},
              {"name": "Bus", "tag": "Player", "components": [{"kind": "BoxCollider"}]}])",
          0.02);
  s.frames();  // start-up
  const engine::Quat start = s.at("Fan").rotation();
  s.frames(150);  // 3 s
  // A quarter turn about its own right axis, which is world -z for this heading.
  const engine::Quat turned = engine::math::angleAxis(90, {0, 0, -1}) * start;
  // A quaternion and its negative are the same turn, so the size of the dot product is compared
  // with 1. A tolerance of 1e-4 allows about 1.6 degrees of error.
  EXPECT_NEAR(std::abs(glm::dot(s.at("Fan").rotation(), turned)), 1.0f, 1e-4f);
  s.ctx.setTimeScale(0);
  const engine::Quat paused = s.at("Fan").rotation();
  s.frames(100);
  EXPECT_NEAR(std::abs(glm::dot(s.at("Fan").rotation(), paused)), 1.0f, 1e-6f);
  s.ctx.setTimeScale(1);

  auto& fan = s.get<game::FanRotationScript>("Fan");
  engine::Collision hit(s.get<engine::BoxCollider>("Bus"), nullptr);
  fan.OnCollisionEnter(hit);
  EXPECT_EQ(s.ctx.object("Fan").tag, "Untagged");
  // At 0.02 s a frame, 145 frames are 2.9 s and the further 10 make 3.1 s, so the two checks close
  // in on a 3 s wait from either side.
  s.frames(145);
  EXPECT_EQ(s.ctx.object("Fan").tag, "Untagged");
  s.frames(10);
  EXPECT_EQ(s.ctx.object("Fan").tag, "Hurdle");
}

TEST_F(StuntTrack, OffRoundAngleLowersTheCameraForTheBusBodyOnly) {
  // With the Bus at z 50 its own box sits in the Dip, which spans 48 to 52, while the body is 30
  // behind at 20. With the Bus at 80 the body is at 50 and the Bus's own box is well past.
  Scene s(R"([
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"kind": "VehicleCameraController"}]},
    {"name": "Dip", "position": [0, 0, 50],
     "components": [{"kind": "BoxCollider", "isTrigger": true, "size": [10, 10, 4]}, {"kind": "OffRoundAngle"}]},
    {"name": "Bus", "tag": "Player", "components": [
       {"kind": "Rigidbody", "isKinematic": true, "useGravity": false}, {"kind": "BoxCollider", "size": [1, 1, 1]}],
     "children": [{"name": "body", "tag": "sitcar", "position": [0, 0, -30],
       "components": [{"kind": "BoxCollider", "size": [2, 2, 2]}]}]}])");
  auto& camera = s.get<game::VehicleCameraController>("Main Camera");
  s.frames();
  camera.smoothFollowSettings.height = 4.5f;
  s.at("Bus").setPosition({0, 0, 50});  // the collider tagged "Player" enters
  s.frames(3);
  EXPECT_FLOAT_EQ(camera.smoothFollowSettings.height, 4.5f);
  s.at("Bus").setPosition({0, 0, 80});  // now the body tagged "sitcar"
  s.frames(3);
  EXPECT_FLOAT_EQ(camera.smoothFollowSettings.height, 2.81f);
}

}  // namespace
