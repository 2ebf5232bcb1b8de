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
//             keepClear   paths of HUD objects (the wrong-way banner) the U-turn sign is kept
//                         clear of while they show: it moves down below them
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
  std::vector<std::string> keepClear;
  static void describe(Kind<GuideArrow>& k);
};

namespace guide {

// The next junction at which the route leaves the road it is on, or the next sharp bend of
// the road it follows, whichever comes first.
struct Turn {
  int side = 0;       // -1 left, 1 right, 0 no turn before the target
  float metres = 0;   // along the route to the junction
  bool bend = false;  // a sharp bend of the road itself (no side road): "Bend left in 40 m"
};

// Within this many metres of a junction's middle the player is in it: the turn there is
// measured from the way they face, not from the road plan's centre lines.
inline constexpr float kInJunction = 16;

struct Way {
  bool player = false;  // the followed object was found
  Vec3 from{0, 0, 0};   // its position
  float heading = 0;    // its yaw, degrees
  GuideTarget* target = nullptr;
  Vec3 to{0, 0, 0};         // the target's position
  std::vector<Vec2> route;  // x, z: from the player along the roads to the target
  float distance = 0;       // metres on the ground along `route` to the target's edge (0 inside it)
  Turn turn;
  bool onFoot = false;     // the followed one is a walker: the way is straight, not along roads
  bool turnRound = false;  // the way starts behind the player (a bus facing away from it)
  bool behind = false;     // the target is just behind the player: backed up to, not turned round for
};

// Whether the objective is shown: `showWith` is empty, names no object, or names an active one.
bool shown(const World& world, const std::vector<std::string>& showWith);

// The tag of the driver (or valet) while on foot; such a walker, when active, stands in for
// the object tagged "Player".
inline constexpr const char* kWalkerTag = "Walker";

// What the HUD shows this frame for the object tagged `follow`. A walker's way is the straight
// line to the target (across a car park, not round the block by road).
Way find(const World& world, const std::string& follow);

// "Checkpoint 120 m": the target's label (or "Next") and the distance, rounded to 10 m
// beyond 100 m so that the number does not flicker while driving. Within kTurnNotice of a
// junction where the route turns: the turn instead ("Turn right in 40 m"); before a sharp
// bend of the road: "Bend left in 40 m", so that a bus off a long straight slows in time. When the way
// starts behind the player: "Turn round".
std::string caption(const Way& way);
inline constexpr float kTurnNotice = 120;

// Where the way goes from the player: the point `metres` along the route (its end when
// the route is shorter). The arrow points at it, so that it follows the road.
Vec2 ahead(const Way& way, float metres);
// The way to head on the ground (a unit vector, x and z): toward the point `metres` on,
// seen from the road the player is on rather than from their lane, so that on a straight
// street it points straight down it. (0, 0) when the player stands at the target.
Vec2 direction(const Way& way, float metres);

}  // namespace guide

}  // namespace engine
