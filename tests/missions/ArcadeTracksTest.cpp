// The twenty arcade tracks as a level designer would check them: everything a stunt track
// needs is there and reachable by the bus, and each track is harder than the one before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/world/Guide.h"
#include "game/missions/FanRotationScript.h"
#include "game/missions/StuntFinalPosition.h"
#include "game/progress/GameplayScript.h"
#include "game/scenery/Animation.h"
#include "game/scenery/PlanUpdownRightLeft.h"
#include "tests/RealScenesFixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

struct Survey {
  float width = 0, length = 0;
  int checkpoints = 0, hurdles = 0, movers = 0, pendulums = 0, sliders = 0, fans = 0, shuttles = 0;
};

void collect(SceneObject& o, const std::string& tag, std::vector<SceneObject*>& out) {
  if (o.CompareTag(tag)) out.push_back(&o);
  for (engine::Transform* c : o.transform().children()) collect(c->gameObject(), tag, out);
}

class ArcadeTracks : public RealScenesFixture {
 protected:
  SceneObject& track() { return *world.findPath("HurdleTracks/Track" + std::to_string(number)); }
  std::vector<SceneObject*> tagged(const std::string& tag) {
    std::vector<SceneObject*> out;
    collect(track(), tag, out);
    return out;
  }
  // The deck top under a point, found as the wheels find it.
  float roadBelow(const Vec3& p) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(p + Vec3(0, 30, 0), {0, -1, 0}, 80, 1 << engine::kRoadLayer, hit)) return -1e9f;
    return hit.point.y;
  }
  // Whether the trigger on `o` reaches into the body of a bus standing on the deck below it.
  ::testing::AssertionResult meetsTheBus(SceneObject& o) {
    auto* box = o.GetComponent<engine::BoxCollider>();
    if (box == nullptr || !box->isTrigger) return ::testing::AssertionFailure() << o.path() << " has no trigger";
    const Vec3 c = o.transform().transformPoint(box->center);
    const float half = box->size.get().y * o.transform().lossyScale().y / 2;
    const float road = roadBelow(o.transform().position());
    // The bus's body box runs from 0.9 m to 3.1 m above its origin, which rests on the road.
    if (c.y - half <= road + 0.9f + 0.01f && c.y + half >= road + 3.1f - 0.01f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << o.path() << " spans " << c.y - half - road << " to " << c.y + half - road
                                         << " m above the road";
  }
  void open(int n) {
    number = n;
    world.store().SetInt("SelectedMode", 3);
    world.store().SetInt("CurrentLevel3", n);
    load("GamePlay");
    world.frame(kDt);
  }
  int number = 1;
};

TEST_F(ArcadeTracks, EveryTrackHasWhatAStuntTrackNeeds) {
  std::vector<Survey> all;
  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE("track " + std::to_string(n));
    open(n);
    Survey s;
    SceneObject& t = track();
    ASSERT_TRUE(t.activeInHierarchy());
    // The bus starts on this track's own start point, on its deck.
    SceneObject& start = *world.findPath("HurdleTracks/Track" + std::to_string(n) + "/StartPoint");
    SceneObject& bus = *world.findPath("Cars/Bus1");
    EXPECT_LT(glm::distance(bus.transform().position(), start.transform().position()), 0.5f);
    EXPECT_NEAR(roadBelow(start.transform().position()), start.transform().position().y - 0.3f, 0.05f);

    auto checkpoints = tagged("CheckPoint");
    s.checkpoints = static_cast<int>(checkpoints.size());
    EXPECT_GE(s.checkpoints, 3);
    SceneObject* group = world.findWithTag("TrackCheckPoints");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->transform().parent(), &t.transform());
    for (SceneObject* c : checkpoints) {
      EXPECT_EQ(c->transform().parent(), &group->transform()) << c->path();
      EXPECT_NE(c->GetComponent<engine::GuideTarget>(), nullptr) << c->path();
      EXPECT_TRUE(meetsTheBus(*c));
    }
    // The checkpoints come one after the other along the road.
    for (std::size_t i = 1; i < checkpoints.size(); ++i)
      EXPECT_GT(checkpoints[i]->transform().position().z, checkpoints[i - 1]->transform().position().z);

    SceneObject* finish = world.findPath(t.path() + "/FinalPlatform");
    ASSERT_NE(finish, nullptr);
    EXPECT_NE(finish->GetComponent<game::StuntFinalPosition>(), nullptr);
    auto* finishGuide = finish->GetComponent<engine::GuideTarget>();
    ASSERT_NE(finishGuide, nullptr);
    EXPECT_GT(finishGuide->order, 0);  // only after the last checkpoint
    EXPECT_TRUE(meetsTheBus(*finish));
    EXPECT_GT(finish->transform().position().z, checkpoints.back()->transform().position().z);
    s.length = finish->transform().position().z - start.transform().position().z;

    // Water or a fail zone below every part of the deck.
    const bool sea = !tagged("Water").empty(), canyon = !tagged("stuntfail").empty();
    EXPECT_TRUE(sea != canyon);

    auto revives = tagged("SmashCheckPoints"), resets = tagged("Checkpoint"), pads = tagged("nitro");
    auto hurdles = tagged("Hurdle");
    ASSERT_FALSE(revives.empty());
    ASSERT_FALSE(hurdles.empty());
    EXPECT_FALSE(resets.empty());
    EXPECT_FALSE(pads.empty());
    for (auto* list : {&revives, &resets, &pads})
      for (SceneObject* o : *list) EXPECT_TRUE(meetsTheBus(*o));
    // A smash before the first revive point would have nowhere to revive.
    float firstHurdle = 1e9f;
    for (SceneObject* h : hurdles) firstHurdle = std::min(firstHurdle, h->transform().position().z);
    EXPECT_LT(revives.front()->transform().position().z, firstHurdle);

    for (SceneObject* h : hurdles) {
      const bool moves =
          h->GetComponentInChildren<game::Animation>(true) != nullptr ||
          h->GetComponent<game::PlanUpdownRightLeft>() != nullptr ||
          h->GetComponent<game::FanRotationScript>() != nullptr ||
          (h->transform().parent() && h->transform().parent()->gameObject().GetComponent<game::Animation>());
      if (!moves) ++s.hurdles;
    }
    for (auto* a : t.GetComponentsInChildren<game::Animation>()) a->isPendolumMovement ? ++s.pendulums : ++s.sliders;
    s.fans = static_cast<int>(t.GetComponentsInChildren<game::FanRotationScript>().size());
    s.shuttles = static_cast<int>(t.GetComponentsInChildren<game::PlanUpdownRightLeft>().size());
    s.movers = s.pendulums + s.sliders + s.fans + s.shuttles;
    EXPECT_GE(s.movers, 1);
    s.width = world.findPath(t.path() + "/Deck1")->transform().localScale.get().x;
    all.push_back(s);
  }
  ASSERT_EQ(all.size(), 20u);
  // Track 1 is gentle: one hurdle, one mover, the widest deck.
  EXPECT_EQ(all[0].hurdles, 1);
  EXPECT_EQ(all[0].movers, 1);
  for (std::size_t i = 1; i < all.size(); ++i) {
    SCOPED_TRACE("track " + std::to_string(i + 1));
    EXPECT_LE(all[i].width, all[i - 1].width);
    EXPECT_GE(all[i].hurdles + all[i].movers, all[i - 1].hurdles + all[i - 1].movers);
    EXPECT_GE(all[i].length, all[i - 1].length * 0.9f);
  }
  // Track 20: long, narrow, many moving obstacles.
  EXPECT_GT(all[19].length, 3 * all[0].length);
  EXPECT_LE(all[19].width, 9);
  EXPECT_GE(all[19].movers, 10);
  int pendulums = 0, sliders = 0, fans = 0, shuttles = 0;
  for (const Survey& s : all) {
    pendulums += s.pendulums;
    sliders += s.sliders;
    fans += s.fans;
    shuttles += s.shuttles;
  }
  EXPECT_GT(pendulums, 0);
  EXPECT_GT(sliders, 0);
  EXPECT_GT(fans, 0);
  EXPECT_GT(shuttles, 0);
}

}  // namespace
