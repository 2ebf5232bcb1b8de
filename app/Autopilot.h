#pragma once
// Plays a level as a player would, with only a player's means: the pedals and steering
// buttons, the on-foot joystick, the buttons the HUD shows (door, stop, get out, get in) and
// the dialogs. It heads for what the HUD's guide points at (the next gate, stop, bay, walker
// goal, checkpoint or final platform) along the town's roads, and reports each milestone.
//
//   busgame --autopilot MODE LEVEL [--window]
#include <cstdint>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"

namespace engine {
namespace guide {
struct Way;
}
class World;
class SceneObject;
class GuideTarget;
}  // namespace engine

namespace app {

struct AutopilotResult {
  bool finished = false;
  bool won = false;
  double time = 0;     // game seconds from the start of the level
  float distance = 0;  // metres driven or walked
  std::string why;     // for a failure: what ended it
};

class Autopilot : public engine::Component {
 public:
  void Update() override;

  std::ostream* out = nullptr;
  double limit = 900;  // game seconds before it gives up
  AutopilotResult result;
  float cruise = 14;     // m/s on a straight road
  float braking = 2.5f;  // m/s², planned when slowing for a corner
  bool trace = false;
  float ahead_ = 1e9f;
  float laneSide_ = 1;                      // 1: the right-hand lane; -1: passing in the other
  double heldUpSince_ = 0, passUntil_ = 0;  // metres to something that moves in the bus's way  // a line a second on
                                            // where it is and where it is heading

  static void describe(engine::Kind<Autopilot>& k);

 private:
  void say(const std::string& line);
  bool pressShown(const std::string& path);
  void drive(float dt);
  std::vector<engine::Vec2> roadTo(const engine::guide::Way& way, engine::Vec2 here, bool bay,
                                   std::vector<engine::Vec2>& plan) const;
  engine::Vec2 aimAlong(const std::vector<engine::Vec2>& road, engine::Vec2 here, engine::Vec2 forward, float lookahead,
                        engine::Vec2 goal) const;
  float speedForRoad(const std::vector<engine::Vec2>& plan, engine::Vec2 here, engine::Vec2 goal, bool bay) const;
  float keepGap(const engine::SceneObject& bus, float speed, float err, float toGoal);
  void pedalsAndWheel(float want, float speed, float err);
  void unstick(engine::Vec2 here, float speed, float toGoal);
  float waitForCrossingHurdles(const engine::SceneObject& bus, float speed, float dt);
  void surveyTrack();
  void driveTrack();
  void walk(engine::SceneObject& joystick);
  bool walkDone();
  void hold(const std::string& control);
  void release(const std::string& control);
  void releaseAll();
  void finish(bool won, const std::string& why);

  double started_ = -1;
  double lastPress_ = -10;
  std::string target_;
  engine::Vec3 last_{0, 0, 0};
  bool haveLast_ = false;
  double progressAt_ = 0;
  float bestDistance_ = 1e9f;
  double reverseUntil_ = -1;
  double stuckSince_ = 0;
  engine::Vec2 reverseFrom_{0, 0};
  std::string held_[3];  // pedal, steering, joystick
  bool joystickDown_ = false;
  double pushedAt_ = 0, releasedAt_ = -1;
  const engine::GuideTarget* walkGoal_ = nullptr;
  engine::Vec2 walkFrom_{0, 0};  // where the walk to walkGoal_ began
  // A stunt track: straight along +z from its origin, hazards kept to one side or the middle.
  engine::SceneObject* track_ = nullptr;
  bool surveyed_ = false;
  engine::Vec3 origin_{0, 0, 0};
  float width_ = 10, lane_ = 3, lastHeading_ = 0;
  struct Hazard {
    float x, z;
  };
  std::vector<Hazard> hazards_;
  std::unordered_map<std::uint64_t, engine::Vec3> hurdlesSeen_;  // moving hurdles, where they were last frame
};

void registerAutopilotKind();

// Sets the stored mode, level and bus, loads the level and plays it headless to its end.
// Returns the process exit status: 0 when the level was won.
int runAutopilot(engine::World& world, int mode, int level, std::ostream& out);

}  // namespace app
