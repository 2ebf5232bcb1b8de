// Changing scenes: the catalogue, what goes and what stays, the scene-loaded notification and
// when a request takes effect. Every menu button of the game ends in one of these.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/engine/TestKinds.h"

namespace enginetest {
namespace {
using Lines = std::vector<std::string>;

// Music has a child so that a test can mark the child as persistent and see what happens to the
// root.
const char* kDepot = R"({"objects": [
  {"name": "Music", "components": [{"kind": "Probe", "label": "music"}], "children": [{"name": "Track"}]},
  {"name": "Yard", "components": [{"kind": "Probe", "label": "yard"}]}]})";
const char* kGarage = R"({"objects": [{"name": "Bay", "components": [{"kind": "Probe", "label": "bay"}]}]})";

class SceneTest : public EngineTest {
 protected:
  // Loading Depot, then Garage, then Depot fixes the build indices at 0 and 1 and ends in Depot
  // with both files on disk. The log and journal are cleared last, so tests see only what they
  // cause. The checks are EXPECT because ASSERT returns from its function, which a constructor
  // does not allow.
  SceneTest() {
    EXPECT_TRUE(ctx.loadScene("Depot", kDepot)) << ctx.error();
    EXPECT_TRUE(ctx.loadScene("Garage", kGarage)) << ctx.error();
    EXPECT_TRUE(ctx.loadScene("Depot", kDepot)) << ctx.error();
    ctx.clearLog();
    journal().clear();
  }
  engine::World& w() { return ctx.world(); }
};

TEST_F(SceneTest, ANameOrIndexOutsideTheCatalogueIsRefusedAndTheSceneGoesOn) {
  ctx.write("Attic.json", kGarage);  // a file that exists but is not in the build
  EXPECT_FALSE(w().LoadScene("Attic"));
  // Two scenes are listed, so 2 is the first index past the end.
  EXPECT_FALSE(w().LoadScene(2));
  EXPECT_FALSE(w().LoadScene(-1));
  auto op = w().LoadSceneAsync("Attic");
  // A refused request must come back finished, or code waiting for isDone would wait forever.
  EXPECT_TRUE(op->isDone);
  EXPECT_FALSE(w().scenePending());
  const auto errs = ctx.errors();
  ASSERT_EQ(errs.size(), 4u);
  for (const auto& e : errs) EXPECT_NE(e.find("staying in \"Depot\""), std::string::npos) << e;
  EXPECT_NE(errs[0].find("\"Attic\""), std::string::npos);
  EXPECT_NE(errs[1].find("build index 2"), std::string::npos);

  ctx.frames(2);
  EXPECT_EQ(w().sceneName(), "Depot");
  EXPECT_EQ(seen({"Update"}), (Lines{"music.Update", "yard.Update", "music.Update", "yard.Update"}));
  EXPECT_TRUE(seen({"OnDestroy"}).empty());
}

TEST_F(SceneTest, ARequestTakesEffectAtTheStartOfTheNextFrame) {
  ASSERT_TRUE(w().LoadScene(1));
  EXPECT_TRUE(w().scenePending());
  EXPECT_EQ(w().sceneName(), "Depot");
  EXPECT_NE(w().find("Yard"), nullptr) << "the old scene went at once";
  ctx.frames(1);
  EXPECT_EQ(w().sceneName(), "Garage");
  EXPECT_EQ(w().sceneIndex(), 1);
  EXPECT_EQ(w().find("Yard"), nullptr);
  // The order matters as much as the contents: the old scene is destroyed completely before the
  // new one wakes, and the new object also starts and updates within that same frame.
  EXPECT_EQ(seen({"OnDestroy", "Awake", "Start", "Update"}),
            (Lines{"music.OnDestroy", "yard.OnDestroy", "bay.Awake", "bay.Start", "bay.Update"}));
}

TEST_F(SceneTest, PersistentObjectsSurviveAndHearOfTheNewScene) {
  w().DontDestroyOnLoad(ctx.object("Music/Track"));  // a child keeps its whole root
  auto& music = ctx.component<Probe>("Music");
  music.Invoke("Ping", 0.1f);  // the ad manager's calls outlive the scene that made them
  ctx.component<Probe>("Yard").Invoke("Ping", 0.1f);
  ASSERT_TRUE(ctx.loadScene("Garage", kGarage));
  // Music shows up only for OnSceneLoaded: it is neither disabled nor woken again, and it hears of
  // the scene after the newcomers are enabled but before they start.
  EXPECT_EQ(seen({"Awake", "OnEnable", "OnDisable", "OnDestroy", "OnSceneLoaded", "Start"}),
            (Lines{"yard.OnDisable", "yard.OnDestroy", "bay.Awake", "bay.OnEnable", "music.OnSceneLoaded",
                   "bay.OnSceneLoaded", "bay.Start"}));
  EXPECT_NE(w().findPath("Music/Track"), nullptr);
  EXPECT_EQ(w().countNamed("Music"), 1u);
  EXPECT_EQ(ctx.component<Probe>("Music").label, "music");
  // 0.2 seconds go past both 0.1 second delays, so Yard's missing Ping means its call went away
  // with it.
  ctx.seconds(0.2);
  EXPECT_EQ(seen({"Ping"}), (Lines{"music.Ping"}));

  // Back in the first scene, its own Music comes anew beside the kept one.
  ASSERT_TRUE(ctx.loadScene("Depot", kDepot));
  // Persistence does not look for duplicates by name: the kept Music and the one from the file are
  // both present.
  EXPECT_EQ(w().countNamed("Music"), 2u);
  EXPECT_EQ(journalIndex("music.OnDestroy"), -1);
}

TEST_F(SceneTest, ReloadingTheSceneReplacesItsObjects) {
  // The reference must turn invalid when its object is destroyed, even though an object of the
  // same name takes its place.
  engine::ObjectRef oldYard = ctx.object("Yard");
  ASSERT_TRUE(ctx.loadScene("Depot", kDepot));
  EXPECT_FALSE(oldYard.valid());
  EXPECT_EQ(w().countNamed("Yard"), 1u);
  EXPECT_EQ(seen({"Awake"}), (Lines{"music.Awake", "yard.Awake"}));
}

TEST_F(SceneTest, AnAsynchronousLoadTakesEffectAfterTheCurrentFrame) {
  std::shared_ptr<engine::AsyncLoad> op;
  ctx.component<Probe>("Yard").hook = [&op](Probe& self, const std::string& cb) {
    // The `!op` test makes the request once; without it, later updates of Yard would ask again and
    // replace the handle under test.
    if (cb == "Update" && !op) op = self.world().LoadSceneAsync("Garage");
  };
  ctx.frames(1);
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->isDone);
  EXPECT_LT(op->progress, 1.0f);
  EXPECT_EQ(w().sceneName(), "Depot");
  EXPECT_GE(journalIndex("yard.LateUpdate"), 0) << "the rest of the frame ran in the old scene";
  ctx.frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_EQ(w().sceneName(), "Garage");
}

TEST_F(SceneTest, ASceneThatFailsToLoadKeepsTheCurrentOne) {
  // This overwrites the good Garage.json. The catalogue still lists the name, so the request is
  // accepted and the failure comes from the file's contents.
  EXPECT_FALSE(ctx.loadScene("Garage", R"({"objects": [{"name": "Bay", "components": [{"kind": "Rocket"}]}]})"));
  EXPECT_EQ(w().sceneName(), "Depot");
  EXPECT_NE(w().find("Yard"), nullptr);
  EXPECT_TRUE(seen({"OnDestroy"}).empty());
  ASSERT_EQ(ctx.errors().size(), 1u);
  EXPECT_NE(ctx.errors()[0].find("Garage.json: at /objects/0/components/0/kind: unknown component kind \"Rocket\""),
            std::string::npos)
      << ctx.errors()[0];
  EXPECT_EQ(w().lastSceneError(), ctx.error());
}

TEST_F(SceneTest, InstantiatedAssetsJoinTheLoadedScene) {
  ctx.write("prefabs/Stop.json", R"({"name": "Stop", "components": [{"kind": "Probe", "label": "stop"}]})");
  engine::SceneObject* stop = w().Instantiate("Stop", &ctx.object("Yard").transform());
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->path(), "Yard/Stop");
  EXPECT_EQ(seen({"Awake", "OnEnable"}), (Lines{"stop.Awake", "stop.OnEnable"}));
  EXPECT_EQ(w().Instantiate("Nothing"), nullptr);
  EXPECT_EQ(ctx.errors().size(), 1u);
  ASSERT_TRUE(ctx.loadScene("Garage", kGarage));
  // The instance was placed under Yard, so it belongs to Depot and goes when Depot does.
  EXPECT_EQ(w().countNamed("Stop"), 0u);
}

}  // namespace
}  // namespace enginetest
