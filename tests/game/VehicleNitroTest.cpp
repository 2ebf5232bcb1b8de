#include <gtest/gtest.h>

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "engine/physics/Rigidbody.h"
#include "game/cameras/CameraShake.h"
#include "game/cameras/VehicleCameraController.h"
#include "game/progress/GameplayScript.h"
#include "game/vehicle/VehicleNitro.h"
#include "tests/ads/AdsFixture.h"

namespace {

using game::GameplayScript;

::testing::AssertionResult at(engine::Vec3 got, engine::Vec3 want, float tolerance = 1e-3f) {
  if (glm::distance(got, want) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "at (" << got.x << ", " << got.y << ", " << got.z << "), not (" << want.x
                                       << ", " << want.y << ", " << want.z << ")";
}
using game::VehicleNitro;

// The real GamePlay scene on an arcade track with bus 1, the revive component on the bus and
// a few trigger volumes of each tag laid out along the track.
class Revive : public GameScenesFixture {
 protected:
  void SetUp() override {
    GameScenesFixture::SetUp();
    world.store().SetInt("SelectedMode", 3);
    world.store().SetInt("CurrentLevel3", 1);
  }
  void start(bool withAds = false) {
    if (withAds) {
      android();
      addManager();
    }
    load("GamePlay");
    bus = &object("Cars/Bus1");
    ASSERT_TRUE(bus->activeInHierarchy());
    nitro = bus->GetComponent<VehicleNitro>();
    if (nitro == nullptr) nitro = &bus->AddComponent<VehicleNitro>();
    engine::SceneObject& bar = world.createObject("NitroBar", &object("Canvas/HUD").transform());
    auto& image = bar.AddComponent<engine::Image>();
    image.setEnabled(false);
    nitro->nitrobar = &image;
    engine::SceneObject& camera = object("Main Camera");
    if (camera.GetComponent<game::CameraShake>() == nullptr) camera.AddComponent<game::CameraShake>().setEnabled(false);
    frames(1);
    startPosition = bus->transform().position();
    revivePoint = &place("ReviveHere", "SmashCheckPoints", {0, 0.5f, 40});
    checkpoint = &place("ResetHere", "Checkpoint", {0, 0.5f, 20});
    world.createObject("Marker", &checkpoint->transform());
    hurdle = &place("Hurdle1", "Hurdle", {0, 0.5f, 60});
    secondHurdle = &place("Hurdle2", "Hurdle", {0, 0.5f, 65});
    pad = &place("Pad", "nitro", {0, 0.5f, 10});
  }
  engine::SceneObject& place(const char* name, const char* tag, engine::Vec3 at) {
    engine::SceneObject& o = world.createObject(name);
    o.tag = tag;
    o.transform().setPosition(at);
    return o;
  }
  GameplayScript& controller() { return *world.findObjectOfType<GameplayScript>(); }
  bool freePanel() { return controller().revivePanelDialog->activeSelf(); }
  bool videoPanel() { return controller().WatchViderevivePanelDialog->activeSelf(); }
  engine::Vec3 busAt() const { return bus->transform().position(); }
  void moveBus(engine::Vec3 to) { bus->transform().setPosition(to); }
  engine::Json state(const char* field) {
    const engine::FieldInfo* f = nitro->kind().field(field);
    return f->ops->write(f->address(nitro->kind().self(nitro)));
  }
  void smash(engine::SceneObject& with) {
    nitro->TriggerEntered(with);
    seconds(1.55);
  }

  engine::SceneObject* bus = nullptr;
  VehicleNitro* nitro = nullptr;
  engine::SceneObject *revivePoint = nullptr, *checkpoint = nullptr, *hurdle = nullptr, *secondHurdle = nullptr,
                      *pad = nullptr;
  engine::Vec3 startPosition{0, 0, 0};
};

TEST_F(Revive, OfEveryFourSmashesThreeAreOfferedFreeAndTheFourthForAVideo) {
  start();
  nitro->TriggerEntered(*revivePoint);
  const bool video[] = {false, false, false, true, false, false, false, true};
  for (int i = 0; i < 8; ++i) {
    smash(*hurdle);
    EXPECT_FLOAT_EQ(world.time().timeScale, 0) << "smash " << i + 1;
    EXPECT_EQ(freePanel(), !video[i]) << "smash " << i + 1;
    EXPECT_EQ(videoPanel(), video[i]) << "smash " << i + 1;
    EXPECT_TRUE(object("Main Camera").GetComponent<game::VehicleCameraController>()->enabled());
    EXPECT_FALSE(object("Main Camera").GetComponent<game::CameraShake>()->enabled());
    moveBus({5, 0.5f, 61});
    controller().reviveButtonPressed();  // the free panel's control, or the paid-out video
    EXPECT_TRUE(at(busAt(), revivePoint->transform().position())) << "smash " << i + 1;
    EXPECT_FALSE(freePanel() || videoPanel());
    EXPECT_FLOAT_EQ(world.time().timeScale, 1);
  }
}

TEST_F(Revive, TheSmashShakesTheCameraUntilTheOfferAndASecondHurdleSchedulesNothingMore) {
  start();
  nitro->TriggerEntered(*revivePoint);
  const auto mark = engine::Log::written();
  nitro->TriggerEntered(*hurdle);
  EXPECT_FALSE(object("Main Camera").GetComponent<game::VehicleCameraController>()->enabled());
  EXPECT_TRUE(object("Main Camera").GetComponent<game::CameraShake>()->enabled());
  seconds(0.5);
  nitro->TriggerEntered(*secondHurdle);
  EXPECT_EQ(count(mark, "Collding with Hurdle Hurdle"), 1);
  seconds(1.05);
  EXPECT_TRUE(freePanel());
  controller().reviveButtonPressed();
  seconds(2);
  EXPECT_FALSE(freePanel() || videoPanel());
  EXPECT_FLOAT_EQ(world.time().timeScale, 1);
  EXPECT_EQ(state("reviveCount"), 1);
}

TEST_F(Revive, ResetGoesToTheLastCheckpointButNotWhileASmashIsPending) {
  start();
  nitro->TriggerEntered(*checkpoint);
  moveBus({3, 0.5f, 30});
  nitro->TriggerEntered(*hurdle);
  nitro->Resetcar();  // during the 1.5 s wait
  EXPECT_TRUE(at(busAt(), {3, 0.5f, 30}));
  seconds(1.55);
  ASSERT_TRUE(freePanel());
  const engine::Vec3 before = busAt();
  nitro->Resetcar();  // while the offer is up
  EXPECT_TRUE(at(busAt(), before));
  controller().reviveButtonPressed();
  moveBus({3, 0.5f, 30});
  nitro->Resetcar();
  EXPECT_TRUE(at(busAt(), checkpoint->transform().position()));
}

TEST_F(Revive, CheckpointsAreRecordedOnceAndARevivePointBlocksTheNextOne) {
  start();
  const auto mark = engine::Log::written();
  engine::SceneObject& marker = checkpoint->transform().child(0).gameObject();
  nitro->TriggerEntered(*checkpoint);
  nitro->TriggerEntered(*checkpoint);
  EXPECT_EQ(count(mark, "yes I am  in"), 1);
  EXPECT_FALSE(marker.activeSelf());
  nitro->TriggerExited(*checkpoint);

  engine::SceneObject& later = place("ResetLater", "Checkpoint", {0, 0.5f, 80});
  world.createObject("Marker", &later.transform());
  nitro->TriggerEntered(*revivePoint);
  nitro->TriggerEntered(later);  // not recorded: the revive point left the flag up
  EXPECT_EQ(state("Lastcheckpoint"), "ReviveHere");
  EXPECT_TRUE(later.transform().child(0).gameObject().activeSelf());
  nitro->TriggerExited(later);
  nitro->TriggerEntered(later);
  EXPECT_EQ(state("Lastcheckpoint"), "ResetLater");

  // Route gates and stunt checkpoints use other spellings of the tag and are not reset points.
  engine::SceneObject& gate = place("Gate", "checkpoint", {0, 0.5f, 90});
  nitro->TriggerExited(later);
  nitro->TriggerEntered(gate);
  EXPECT_EQ(state("Lastcheckpoint"), "ResetLater");
}

TEST_F(Revive, ResetAfterOnlyARevivePointGoesThereAndResetOrReviveWithoutOneGoToTheStart) {
  start();
  moveBus({2, 0.5f, 70});
  bus->transform().setEulerAngles({0, 90, 0});
  bus->GetComponent<engine::Rigidbody>()->velocity = {0, 0, 12};
  nitro->Resetcar();  // nothing passed yet
  EXPECT_TRUE(at(busAt(), startPosition, 0.05f));
  EXPECT_NEAR(bus->transform().eulerAngles().y, 0, 0.5f);
  EXPECT_EQ(bus->GetComponent<engine::Rigidbody>()->velocity, engine::Vec3(0, 0, 0));

  moveBus({2, 0.5f, 70});
  const auto mark = engine::Log::written();
  smash(*hurdle);
  ASSERT_TRUE(freePanel());
  bus->GetComponent<engine::Rigidbody>()->velocity = {0, 0, 12};
  controller().reviveButtonPressed();
  EXPECT_TRUE(at(busAt(), startPosition, 0.05f));
  EXPECT_EQ(bus->GetComponent<engine::Rigidbody>()->velocity, engine::Vec3(0, 0, 0));
  EXPECT_TRUE(logged(mark, "no revive checkpoint passed yet; reviving at the level's start"));

  nitro->TriggerEntered(*revivePoint);
  moveBus({2, 0.5f, 70});
  nitro->Resetcar();
  EXPECT_TRUE(at(busAt(), revivePoint->transform().position()));
}

TEST_F(Revive, ANitroPadShowsTheNitroBar) {
  start();
  EXPECT_FALSE(nitro->nitrobar->enabled());
  nitro->TriggerEntered(*pad);
  EXPECT_TRUE(nitro->nitrobar->enabled());
  nitro->TriggerExited(*pad);
  EXPECT_TRUE(nitro->nitrobar->enabled());
}

TEST_F(Revive, TheRingRunningOutFailsTheLevel) {
  start();
  smash(*hurdle);
  ASSERT_TRUE(freePanel());
  seconds(3.6);  // the ring's hundred steps, each at least two frames long
  EXPECT_FALSE(freePanel());
  EXPECT_TRUE(GameplayScript::isGameComplete);
  EXPECT_TRUE(object("Canvas/HUD/LevelFailBanner").activeSelf());
}

TEST_F(Revive, ASmashAfterTheLevelEndedOffersNothing) {
  start();
  GameplayScript::isGameComplete = true;
  smash(*hurdle);
  EXPECT_FALSE(freePanel() || videoPanel());
  EXPECT_FLOAT_EQ(world.time().timeScale, 1);
  EXPECT_FALSE(object("Main Camera").GetComponent<game::VehicleCameraController>()->enabled());
}

// The ring keeps real time; only because the game is suspended behind the video can a
// watched video revive the bus before the ring runs out.
TEST_F(Revive, AVideoWatchedToTheEndRevivesAndOneClosedEarlyLetsTheRingRunOut) {
  struct Case {
    const char* name;
    double watch;  // seconds before the close control is pressed; < 0: to the end
    bool revived;
  } cases[] = {
      {"watched", -1, true},
      {"closed after 1 s", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(true);
    seconds(0.6);  // a video has loaded
    nitro->TriggerEntered(*revivePoint);
    const engine::FieldInfo* f = nitro->kind().field("reviveCount");
    *static_cast<int*>(f->address(nitro->kind().self(nitro))) = 3;
    moveBus({4, 0.5f, 61});
    smash(*hurdle);
    ASSERT_TRUE(videoPanel());
    world.queuePointer(
        {engine::PointerEvent::Click, &object("Canvas/HUD/WatchVideoRevivePanel/Watch"), {0, 0}, {0, 0}});
    frames(1);
    ASSERT_TRUE(sdk::isShown("rewarded"));
    if (c.watch < 0) {
      seconds(5.1);
    } else {
      seconds(c.watch);
      sdk::AdNetwork::current().closeFullScreen();
    }
    frames(2);
    EXPECT_FALSE(sdk::isShown("rewarded"));
    EXPECT_EQ(videoPanel(), !c.revived);
    // Two frames of physics have passed since the revive.
    EXPECT_EQ(static_cast<bool>(at(busAt(), revivePoint->transform().position(), 0.5f)), c.revived);
    seconds(3.5);
    EXPECT_EQ(GameplayScript::isGameComplete, !c.revived);
    EXPECT_FALSE(videoPanel());
  }
}

}  // namespace
