// Plays a level with the player's own controls (the accelerator, brake and steering buttons,
// the dialogs) and writes what it pressed, frame by frame, as a scenario file that replays the
// same run:
//   busgame_recorddrive MODE LEVEL OUT.json [SECONDS [UNTIL]]
// With UNTIL (an object's path) it stops, pedals released, once that object shows and the
// bus stands: a scenario can go on from there by hand (the stop button of a traffic stop).
// It heads for the level's next objective along the roads, slows for bends and brakes for
// whatever stands in its way. The game is deterministic, so the replay wins as the recording
// did; record again when a level changes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/world/Guide.h"
#include "game/progress/GameplayScript.h"
#include "kit/VehicleController.h"

namespace {

using engine::Vec3;
using Json = nlohmann::json;

constexpr double kDt = 1.0 / 60;
constexpr int kPeriod = 6;  // frames between decisions
const char* const kControls[] = {"Canvas/HUD/Racing Controls/Race", "Canvas/HUD/Racing Controls/Brake",
                                 "Canvas/HUD/Racing Controls/Left", "Canvas/HUD/Racing Controls/Right"};

struct Recorder {
  engine::World& world;
  Json steps = Json::array();
  bool held[4] = {false, false, false, false};

  void frames(int n) {
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) world.frame(kDt);
    if (!steps.empty() && steps.back().contains("frames"))
      steps.back()["frames"] = steps.back()["frames"].get<int>() + n;
    else
      steps.push_back({{"frames", n}});
  }
  void press(const std::string& path) {
    engine::SceneObject* o = world.findPath(path);
    for (auto type : {engine::PointerEvent::Down, engine::PointerEvent::Up, engine::PointerEvent::Click})
      world.queuePointer({type, o, {0, 0}, {0, 0}});
    world.frame(kDt);
    steps.push_back({{"press", path}});
  }
  // Returns the frames it used.
  int hold(int i, bool on) {
    if (held[i] == on) return 0;
    held[i] = on;
    world.queuePointer(
        {on ? engine::PointerEvent::Down : engine::PointerEvent::Up, world.findPath(kControls[i]), {0, 0}, {0, 0}});
    world.frame(kDt);
    steps.push_back({{"pointer", {{on ? "down" : "up", kControls[i]}}}});
    return 1;
  }
  bool active(const std::string& path) const {
    engine::SceneObject* o = world.findPath(path);
    return o != nullptr && o->activeInHierarchy();
  }
};

float flatAngle(const Vec3& a, const Vec3& b) {
  // Signed degrees from a to b about +Y; positive turns right.
  const float cross = a.z * b.x - a.x * b.z;
  const float dot = a.x * b.x + a.z * b.z;
  return std::atan2(cross, dot) * 57.29578f;
}

Vec3 objective(engine::World& world, const Vec3& from) {
  if (engine::GuideTarget* g = engine::guide::next(world, from)) return g->gameObject().transform().position();
  if (engine::SceneObject* route = world.findWithTag("CheckpointRoute"))
    for (engine::Transform* gate : route->transform().children())
      if (gate->gameObject().activeInHierarchy()) return gate->position();
  if (engine::SceneObject* fin = world.findWithTag("stuntfinalposition")) return fin->transform().position();
  return from;
}

// Something ahead within `reach` metres and `half` metres of the bus's line.
// Something ahead within `reach` metres and `half` metres of the bus's line that the bus
// would close on: a car pulling away is no reason to brake.
bool blocked(engine::World& world, engine::SceneObject& bus, float speed, float reach, float half) {
  const Vec3 p = bus.transform().position();
  const Vec3 f = bus.transform().forward();
  for (engine::NavMeshAgent* a : world.findObjectsOfType<engine::NavMeshAgent>()) {
    const Vec3 d = a->transform().position() - p;
    const float along = d.x * f.x + d.z * f.z;
    const float across = std::abs(d.x * f.z - d.z * f.x);
    const Vec3 v = a->velocity();
    const float closing = speed - (v.x * f.x + v.z * f.z);
    if (along > 4 && along < reach + 6 && across < half + a->radius && (closing > 0.5f || along < 9)) {
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s MODE LEVEL OUT.json [SECONDS]\n", argv[0]);
    return 2;
  }
  const int mode = std::atoi(argv[1]);
  const int level = std::atoi(argv[2]);
  const double limit = argc > 4 ? std::atof(argv[4]) : 240;
  const std::string until = argc > 5 ? argv[5] : "";
  engine::Log::setQuiet(true);
  engine::World world;
  app::Options opts;
  opts.scenario = "record";
  if (!app::setUp(world, opts)) return 1;
  Recorder rec{world};
  const std::string m = std::to_string(mode);
  world.store().SetInt("SelectedMode", mode);
  world.store().SetInt("CurrentLevel" + m, level);
  world.store().SetInt("totalLevels" + m, level);
  world.store().SetInt("SelectedBus", 1);
  rec.steps.push_back({{"clearStore", true}});
  rec.steps.push_back(
      {{"store",
        {{"SelectedMode", mode}, {"CurrentLevel" + m, level}, {"totalLevels" + m, level}, {"SelectedBus", 1}}}});
  world.LoadScene("GamePlay");
  world.frame(kDt);
  rec.steps.push_back({{"load", "GamePlay"}});
  rec.press("Canvas/HUD/ObjectiveDialog/OK");

  engine::NavWorld* nav = engine::NavWorld::of(world);
  while (world.time().unscaledTime < limit) {
    if (rec.active("Canvas/HUD/GameCompleteDialog") || rec.active("Canvas/HUD/GameFailDialog")) break;
    if (rec.active("Canvas/HUD/RevivePanel")) {
      rec.press("Canvas/HUD/RevivePanel/Revive");
      continue;
    }
    if (!rec.active("Canvas/HUD/Racing Controls")) {
      for (int i = 0; i < 4; ++i) rec.hold(i, false);
      rec.frames(kPeriod);
      continue;
    }
    engine::SceneObject& bus = *game::GameplayScript::SelectedVehicleCar.get();
    const Vec3 p = bus.transform().position();
    const Vec3 f = bus.transform().forward();
    const float speed = bus.GetComponent<kit::VehicleController>()->speed();
    if (!until.empty() && rec.active(until)) {
      for (int i = 0; i < 4; ++i) rec.hold(i, i == 1 && std::abs(speed) > 0.3f);
      if (std::abs(speed) <= 0.3f) break;
      rec.frames(kPeriod);
      continue;
    }
    const Vec3 goal = objective(world, p);
    std::vector<Vec3> path = nav ? nav->findPath(p, goal) : std::vector<Vec3>{};

    if (path.empty()) path = {p, goal};
    // Aim at the point a little way along the path; slow down for the bend after it.
    const float look = 9 + std::abs(speed) * 0.6f;
    Vec3 aim = path.back();
    float walked = 0, bend = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
      const float seg = glm::length(path[i] - path[i - 1]);
      if (walked + seg >= look) {
        aim = path[i - 1] + (path[i] - path[i - 1]) * ((look - walked) / seg);
        if (i + 1 < path.size()) bend = std::abs(flatAngle(path[i] - path[i - 1], path[i + 1] - path[i]));
        break;
      }
      walked += seg;
    }
    // Keep to the right-hand lane, as a bus driver does.
    const Vec3 ahead = aim - p;
    if (glm::length(ahead) > 1 && glm::length(goal - p) > 6) aim += glm::normalize(Vec3(-ahead.z, 0, ahead.x)) * -2.5f;
    const float err = flatAngle(f, aim - p);
    float want = bend > 50 ? 8 : bend > 25 ? 14 : 23;
    if (std::abs(err) > 35) want = std::min(want, 6.0f);
    if (glm::length(goal - p) < 25 && world.findWithTag("CheckpointRoute") != nullptr &&
        world.findWithTag("CheckpointRoute")->transform().childCount() == 0)
      want = std::min(want, 12.0f);
    if (blocked(world, bus, speed, 8 + std::abs(speed) * 1.2f, 2.0f)) want = 0;
    const float dead = std::abs(speed) > 12 ? 2.5f : 4.0f;
    // The pedals share one input: a released brake also lifts the accelerator, so releases go
    // first and the two are never held together.
    const bool want_[4] = {speed<want - 0.5f, speed> want + 1.5f, err<-dead, err> dead};
    int used = 0;
    for (int i = 0; i < 4; ++i)
      if (!want_[i]) used += rec.hold(i, false);
    for (int i = 0; i < 4; ++i)
      if (want_[i]) used += rec.hold(i, true);
    rec.frames(kPeriod - used);
  }
  const bool won = rec.active("Canvas/HUD/GameCompleteDialog");
  if (!until.empty()) {
    const bool there = rec.active(until);
    rec.steps.push_back({{"expect", {{"active", {{until, true}}}}}});
    std::ofstream(argv[3]) << rec.steps.dump(1) << "\n";
    std::printf("%s after %.1f s of play, %zu steps\n", there ? "stopped at it" : "never reached it", world.time().time,
                rec.steps.size());
    return there ? 0 : 1;
  }
  rec.steps.push_back(
      {{"expect",
        {{"active", {{"Canvas/HUD/GameCompleteDialog", true}}}, {"static", {{"CheckPointScript.isOver", true}}}}}});
  std::ofstream(argv[3]) << rec.steps.dump(1) << "\n";
  std::printf("%s after %.1f s of play, %zu steps\n", won ? "won" : "not won", world.time().time, rec.steps.size());
  return won ? 0 : 1;
}
