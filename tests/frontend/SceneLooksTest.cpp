// What the real scenes draw, checked where a player would see a fault the layout test
// cannot: a control drawn as a bare box because its picture does not exist, and helper
// objects of the scripts left visible in the world.
#include <gtest/gtest.h>

#include "engine/Looks.h"
#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "engine/world/Wayfinding.h"
#include "frontend/Assets.h"
#include "frontend/UIRenderer.h"
#include "game/missions/CheckPointScript.h"
#include "tests/RealScenesFixture.h"

namespace {

class SceneLooks : public RealScenesFixture {};

TEST_F(SceneLooks, EverySpriteIsAShapeOrAPicture) {
  load("MainMenu");
  for (const std::string& scene : world.catalogue()) {
    load(scene);
    for (engine::SceneObject* root : world.roots())
      for (const engine::Image* img : root->GetComponentsInChildren<engine::Image>(true)) {
        if (img->sprite.empty() || frontend::isDrawnShape(img->sprite)) continue;
        EXPECT_TRUE(frontend::findAsset(world.scenesDir() + "/textures", img->sprite, {".png", ".jpg", ""}))
            << scene << ": " << img->gameObject().path() << " names the sprite \"" << img->sprite
            << "\", which is neither a drawn shape nor a picture, so it shows as a plain box";
      }
  }
}

TEST_F(SceneLooks, TheMarkerThatFollowsTheBusDrawsNothing) {
  // It hangs over the bus, straight in the chase camera's view under the guide caption.
  load("GamePlay");
  const auto* pointer = world.findObjectOfType<game::CarPointerScript>();
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(pointer->gameObject().GetComponentInChildren<engine::MeshRenderer>(true), nullptr);
}

// The loading screen stands alone: through a see-through cover the garage's captions show
// under its tip line.
TEST_F(SceneLooks, TheLoadingScreenHidesTheScreenBehindIt) {
  for (const char* scene : {"LevelSelection", "BusSelection"}) {
    load(scene);
    const engine::SceneObject* cover = world.findPath("Canvas/Loading");
    ASSERT_NE(cover, nullptr) << scene;
    const auto* img = cover->GetComponent<engine::Image>();
    ASSERT_NE(img, nullptr) << scene;
    EXPECT_EQ(img->color.a, 1.0f) << scene;
  }
}

// The arcade tracks lie out at sea, far from the town's streets: the caption gives the way
// straight there, not round the town from the street nearest to each end.
TEST_F(SceneLooks, TheGuideOnAnArcadeTrackPointsStraightAtTheCheckpoint) {
  load("MainMenu");
  world.store().SetInt("SelectedMode", 3);
  world.store().SetInt("CurrentLevel3", 1);
  load("GamePlay");
  const engine::guide::Way way = engine::guide::find(world, "Player");
  ASSERT_NE(way.target, nullptr);
  const float straight = glm::distance(engine::Vec2(way.from.x, way.from.z), engine::Vec2(way.to.x, way.to.z));
  EXPECT_LT(straight, 300.0f) << "the first checkpoint is up the track";
  EXPECT_NEAR(way.distance, straight, 1.0f) << engine::guide::caption(way);
}

}  // namespace
