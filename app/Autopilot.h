#pragma once
// Plays a level as a player would, with only a player's means: the pedals and steering
// buttons, the on-foot joystick, the buttons the HUD shows (door, stop, get out, get in) and
// the dialogs. It heads for what the HUD's guide points at (the next gate, stop, bay, walker
// goal, checkpoint or final platform) along the town's roads, and reports each milestone.
//
//   busgame --autopilot MODE LEVEL [--window]
#include <ostream>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Registry.h"

namespace engine {
class World;
class SceneObject;
}  // namespace engine

namespace app {

struct AutopilotResult {
  bool finished = false;
  bool won = false;
  double time = 0;      // game seconds from the start of the level
  float distance = 0;   // metres driven or walked
  std::string why;      // for a failure: what ended it
};

class Autopilot : public engine::Component {
 public:
  void Update() override;

  std::ostream* out = nullptr;
  double limit = 900;  // game seconds before it gives up
  AutopilotResult result;

  static void describe(engine::Kind<Autopilot>& k);

 private:
  void say(const std::string& line);
  bool pressShown(const std::string& path);
  void drive(float dt);
  void surveyTrack();
  void driveTrack();
  void walk(engine::SceneObject& joystick);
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
  std::string held_[3];  // pedal, steering, joystick
  bool joystickDown_ = false;
  // A stunt track: straight along +z from its origin, hazards kept to one side or the middle.
  engine::SceneObject* track_ = nullptr;
  bool surveyed_ = false;
  engine::Vec3 origin_{0, 0, 0};
  float width_ = 10, lane_ = 3, lastHeading_ = 0;
  struct Hazard {
    float x, z;
  };
  std::vector<Hazard> hazards_;
};

void registerAutopilotKind();

// Sets the stored mode, level and bus, loads the level and plays it headless to its end.
// Returns the process exit status: 0 when the level was won.
int runAutopilot(engine::World& world, int mode, int level, std::ostream& out);

}  // namespace app
