#pragma once
// The HUD's way-finding: where the player is, where the next objective is (the GuideTarget
// that guide::next() picks) and the way there along the town's roads. The front end draws
// the minimap and the guide arrow from this; keeping it here lets tests check what a
// player is shown without a screen.
//
// Minimap     on a HUD object with a RectTransform: the map fills its rectangle.
//             metres      half the width of ground the map shows (120)
//             headingUp   the player's heading points up the map (true) or north does
//             follow      tag of the object the map centres on ("Player")
//             showWith    paths of objects (the driving controls, the on-foot joystick):
//                         while none of them is active (before the briefing is confirmed,
//                         after the finish) the map shows no objective and no way; empty:
//                         always
// GuideArrow  on a HUD object with a RectTransform: a 3D arrow floats over the followed
//             object pointing at the objective; the rectangle holds its label and distance.
//             height      metres above the followed object (6)
//             size        metres of ground that set which way the arrow turns (8)
//             follow      as for the minimap
//             showWith    as for the minimap; while that object is inactive there is no arrow
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"

namespace engine {

class World;
class GuideTarget;

class Minimap : public Component {
 public:
  float metres = 120;
  bool headingUp = true;
  std::string follow = "Player";
  std::vector<std::string> showWith;
  static void describe(Kind<Minimap>& k);
};

class GuideArrow : public Component {
 public:
  float height = 6;
  float size = 8;
  std::string follow = "Player";
  std::vector<std::string> showWith;
  static void describe(Kind<GuideArrow>& k);
};

namespace guide {

struct Way {
  bool player = false;  // the followed object was found
  Vec3 from{0, 0, 0};   // its position
  float heading = 0;    // its yaw, degrees
  GuideTarget* target = nullptr;
  Vec3 to{0, 0, 0};         // the target's position
  std::vector<Vec2> route;  // x, z: from the player along the roads to the target
  float distance = 0;       // metres along `route` (straight when there is no road plan)
};

// Whether the objective is shown: `showWith` is empty, names no object, or names an active one.
bool shown(const World& world, const std::vector<std::string>& showWith);

// What the HUD shows this frame for the object tagged `follow`.
Way find(const World& world, const std::string& follow);

// "Checkpoint 120 m": the target's label (or "Next") and the distance, rounded to 10 m
// beyond 100 m so that the number does not flicker while driving.
std::string caption(const Way& way);

}  // namespace guide

}  // namespace engine
