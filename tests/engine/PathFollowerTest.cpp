// A figure walks its waypoints when its animator says "walk", at a person's pace, in game
// time, facing where it goes, and stands at the end.
#include <gtest/gtest.h>

#include "engine/Animation.h"
#include "engine/world/PathFollower.h"
#include "tests/engine/TestKinds.h"

namespace enginetest {
namespace {

class PathFollowerTest : public EngineTest {
 protected:
  PathFollowerTest() {
    ctx.adopt(R"({"objects": [
      {"name": "Kerb", "position": [0, 0, 2]},
      {"name": "Door", "position": [3, 0, 2]},
      {"name": "Walker", "components": [{"kind": "Animator"},
        {"kind": "PathFollower", "waypoints": ["Kerb", "Door"]}]}]})");
    EXPECT_TRUE(ctx.error().empty()) << ctx.error();
    ctx.frames(1);
  }
  engine::Vec3 at() { return ctx.object("Walker").transform().position(); }
  engine::PathFollower& walker() { return ctx.component<engine::PathFollower>("Walker"); }
  void walk() { ctx.component<engine::Animator>("Walker").SetBool("walk", true); }
};

TEST_F(PathFollowerTest, WaitsForTheAnimatorThenWalksAtAPersonsPace) {
  ctx.seconds(1);
  EXPECT_NEAR(glm::length(at()), 0, 1e-5f) << "no walk before the animator says so";
  walk();
  ctx.seconds(1);
  EXPECT_NEAR(at().z, 1.4f, 0.05f);
  EXPECT_NEAR(at().x, 0, 1e-4f);
  EXPECT_TRUE(walker().walking);
  // Facing the way it goes: along +Z on the first leg, along +X on the second.
  EXPECT_NEAR(ctx.object("Walker").transform().forward().z, 1, 1e-3f);
  ctx.seconds(1);
  EXPECT_NEAR(ctx.object("Walker").transform().forward().x, 1, 1e-3f);
}

TEST_F(PathFollowerTest, APauseHoldsItAndTheLastWaypointIsWhereItStays) {
  walk();
  ctx.seconds(0.5);
  const engine::Vec3 before = at();
  ctx.setTimeScale(0);
  ctx.seconds(1);
  EXPECT_NEAR(glm::length(at() - before), 0, 1e-5f);
  EXPECT_FALSE(walker().walking);
  ctx.setTimeScale(1);
  ctx.seconds(5);  // 5 m of path at 1.4 m/s
  EXPECT_NEAR(glm::length(at() - engine::Vec3(3, 0, 2)), 0, 1e-4f);
  EXPECT_TRUE(walker().arrived);
  EXPECT_FALSE(walker().walking);
  EXPECT_NEAR(walker().distance, 5, 1e-3f);
}

}  // namespace
}  // namespace enginetest
