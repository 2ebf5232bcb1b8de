// Drives arcade tracks from the start to the final platform the way a player does: the
// on-screen accelerator held, the steering buttons pressed and released while watching the
// road. Every hazard keeps to one side of the road, so the driver picks the other lane for
// the next one. The test fails on any smash, fall or failed level.
//
// With BUSGAME_RECORD_DRIVES=DIR the drive is also written as a scenario file
// (DIR/arcade_drive_trackN.json): the same steps, replayed by the scenario runner.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Scenario.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "game/missions/StuntFinalPosition.h"
#include "game/missions/VehicleGameControl.h"
#include "game/vehicle/VehicleStandardInput.h"
#include "kit/VehicleController.h"
#include "tests/RealScenesFixture.h"

namespace {

using engine::Json;

struct Hazard {
  float x, z;
};

bool hasHurdle(const engine::Transform& t) {
  if (t.gameObject().CompareTag("Hurdle")) return true;
  for (const engine::Transform* c : t.children())
    if (hasHurdle(*c)) return true;
  return false;
}

class ArcadeDrive : public RealScenesFixture {
 protected:
  // Runs one scenario step, as the runner would from a file, and keeps it for the recording.
  void step(const Json& s) {
    const auto from = out.str().size();
    ASSERT_EQ(runner->runText(Json::array({s}).dump(), "drive"), 0) << out.str().substr(from) << s.dump();
    if (s.contains("frames") && !steps.empty() && steps.back().contains("frames"))
      steps.back()["frames"] = steps.back()["frames"].get<int>() + s["frames"].get<int>();
    else
      steps.push_back(s);
  }
  void pointer(const char* what, const std::string& control) {
    step({{"pointer", {{what, "Canvas/HUD/Racing Controls/" + control}}}});
  }

  // What the driver knows of the track: its width, where it starts and its hazards.
  void survey(int track) {
    root = world.findPath("HurdleTracks/Track" + std::to_string(track));
    ASSERT_NE(root, nullptr);
    origin = root->transform().position();
    for (const engine::Transform* c : root->transform().children()) {
      if (c->gameObject().name.rfind("Deck", 0) == 0) width = c->localScale.get().x;
      if (hasHurdle(*c)) hazards.push_back({c->localPosition.get().x, c->localPosition.get().z});
    }
    lane = width / 4 + 0.25f;
  }

  // The lateral place to be in at `z`: away from the side of the next hazard not yet passed.
  float targetAt(float z) const {
    for (const Hazard& h : hazards)
      if (h.z > z - 9) return h.x == 0 ? 0 : (h.x > 0 ? -lane : lane);
    return 0;
  }

  void drive(int track) {
    runner = std::make_unique<app::ScenarioRunner>(world, out);
    step({{"clearStore", true}});
    step({{"store", {{"SelectedMode", 3}, {"CurrentLevel3", track}, {"totalLevels3", track}, {"SelectedBus", 1}}}});
    step({{"load", "GamePlay"}});
    survey(track);
    const auto checkpoints = static_cast<int>(
        world.findPath("HurdleTracks/Track" + std::to_string(track) + "/TrackCheckPoints")->transform().childCount());
    step({{"press", "Canvas/HUD/ObjectiveDialog/OK"}});
    engine::SceneObject& bus = *world.findPath("Cars/Bus1");
    auto& vehicle = *bus.GetComponent<kit::VehicleController>();
    pointer("down", "Race");
    bool throttle = true;
    int steer = 0;  // -1 left, 1 right
    const float deckY =
        world.findPath("HurdleTracks/Track" + std::to_string(track) + "/StartPoint")->transform().position().y;
    int frame = 0;
    float lastHeading = 0;
    for (; frame < 60 * 120 && !game::StuntFinalPosition::isOver; ++frame) {
      if (HasFatalFailure()) return;
      const engine::Vec3 p = bus.transform().position() - origin;
      const engine::Vec3 f = bus.transform().forward();
      const float v = vehicle.speed();
      ASSERT_GT(p.y, deckY - 25) << "the bus fell off at z " << p.z;  // ramps climb, falls drop far
      bool smashed = false;
      for (const auto& l : engine::Log::since(logFrom)) smashed = smashed || l.text.find("Collding with Hurdle") == 0;
      ASSERT_FALSE(smashed) << "smashed into a hurdle near z " << p.z << " at x " << p.x;
      // Aim at the lane a little way down the road.
      const float ahead = std::max(14.0f, v * 1.1f);
      const float want = std::atan2(targetAt(p.z + ahead * 0.5f) - p.x, ahead);
      const float heading = std::atan2(f.x, f.z);
      // Steer on where the nose will be shortly, so that a swing is caught before it grows.
      const float yawRate = frame == 0 ? 0 : (heading - lastHeading) * 60;
      lastHeading = heading;
      const float err = want - (heading + yawRate * 0.45f);
      if (std::getenv("BUSGAME_TRACE_DRIVE") && frame % 10 == 0) {
        std::string ground;
        const auto& sim = vehicle.wheelSimulation();
        for (std::size_t w = 0; w < sim.wheelCount(); ++w)
          ground += sim.wheel(w).grounded
                        ? (sim.wheel(w).ground ? sim.wheel(w).ground->gameObject().name.substr(0, 4) : "?")
                        : "-";
        std::printf("y %.2f z %.1f x %.2f target %.2f heading %.3f v %.1f thr %d st %d %s\n", p.y, p.z, p.x,
                    targetAt(p.z + ahead * 0.5f), heading, v, throttle, steer, ground.c_str());
      }
      int wantSteer = steer;
      if (err > 0.03f)
        wantSteer = 1;
      else if (err < -0.03f)
        wantSteer = -1;
      else if (std::fabs(err) < 0.01f)
        wantSteer = 0;
      if (wantSteer != steer) {
        if (steer != 0) pointer("up", steer < 0 ? "Left" : "Right");
        if (wantSteer != 0) pointer("down", wantSteer < 0 ? "Left" : "Right");
        steer = wantSteer;
        continue;
      }
      // Narrow decks are taken at a pace the lane changes can follow.
      const float limit = 8.0f + width;
      if (throttle != (v < limit)) {
        throttle = !throttle;
        pointer(throttle ? "down" : "up", "Race");
        continue;
      }
      step({{"frames", 1}});
    }
    if (HasFatalFailure()) return;
    ASSERT_TRUE(game::StuntFinalPosition::isOver) << "the final platform was not reached";
    if (steer != 0) pointer("up", steer < 0 ? "Left" : "Right");
    if (throttle) pointer("up", "Race");
    step({{"seconds", 5.5}});
    Json expect = {{"active", {{"Canvas/HUD/GameCompleteDialog", true}, {"Canvas/HUD/RevivePanel", false}}},
                   {"static", {{"StuntFinalPosition.isOver", true}, {"GameplayScript.isGameComplete", true}}},
                   {"field",
                    {{"Cars/Bus1:VehicleGameControl.checkPointachieved", checkpoints},
                     {"Cars/Bus1:VehicleNitro.isSmashedWithHurdle", false}}},
                   {"store", {{"UserCash", track * 100}}}};
    step({{"expect", expect}});
    if (const char* dir = std::getenv("BUSGAME_RECORD_DRIVES")) {
      std::ofstream file(std::string(dir) + "/arcade_drive_track" + std::to_string(track) + ".json");
      file << "[\n";
      for (std::size_t i = 0; i < steps.size(); ++i)
        file << " " << steps[i].dump() << (i + 1 < steps.size() ? ",\n" : "\n");
      file << "]\n";
    }
    std::printf("track %d: final platform after %.1f s of driving\n", track, frame / 60.0);
  }

  std::ostringstream out;
  std::unique_ptr<app::ScenarioRunner> runner;
  std::vector<Json> steps;
  engine::SceneObject* root = nullptr;
  engine::Vec3 origin{0, 0, 0};
  float width = 10, lane = 3;
  std::vector<Hazard> hazards;
};

class EveryTrack : public ArcadeDrive, public ::testing::WithParamInterface<int> {};

TEST_P(EveryTrack, CanBeDrivenToTheFinalPlatform) { drive(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Arcade, EveryTrack, ::testing::Range(1, 21));

// A steering-key tap on a stunt deck, 10.5 m wide and far from any street, is eased out as on
// the town's streets: the bus settles on a line a little to the side and stays on the deck,
// where it used to keep the tap's slant and run off the edge into the sea within 3 s.
TEST_F(RealScenesFixture, AKeyTapOnAStuntDeckDoesNotRunTheBusOffIt) {
  struct Case {
    float tap;      // seconds the key is held at 66 km/h
    float maxSide;  // metres off the line it was on, 4 s later
  } cases[] = {{0.3f, 2.5f}, {0.5f, 4.5f}};
  for (const Case& c : cases) {
    world.store().DeleteAll();
    world.store().SetInt("SelectedMode", 3);
    world.store().SetInt("CurrentLevel3", 10);
    world.store().SetInt("totalLevels3", 20);
    world.store().SetInt("SelectedBus", 1);
    load("GamePlay");
    world.queuePointer({engine::PointerEvent::Click, world.findPath("Canvas/HUD/ObjectiveDialog/OK"), {0, 0}, {0, 0}});
    world.frame(kDt);
    engine::Transform& bus = world.findPath("Cars/Bus1")->transform();
    const auto* v = bus.gameObject().GetComponent<kit::VehicleController>();
    world.findObjectOfType<game::VehicleStandardInput>()->SetRaceInput(1);
    for (int i = 0; i < 600 && v->speed() < 66 / 3.6f; ++i) world.frame(kDt);
    const float x0 = bus.position().x;
    world.input().keyDown("LeftArrow");
    for (int i = 0; i < static_cast<int>(c.tap * 60); ++i) world.frame(kDt);
    world.input().keyUp("LeftArrow");
    for (int i = 0; i < 240; ++i) world.frame(kDt);
    const engine::Vec3 f = bus.forward();
    EXPECT_LT(std::fabs(bus.position().x - x0), c.maxSide) << "tap " << c.tap;
    EXPECT_LT(std::fabs(std::atan2(f.x, f.z)) * 57.3f, 1.5f) << "tap " << c.tap << ": still slanted";
    EXPECT_GT(bus.position().y, 17.0f) << "tap " << c.tap << ": off the deck";
  }
}

}  // namespace
