#pragma once
// Way-finding. Every place a player must drive or walk to next (a gate, a stop, a bay, a
// walker goal, a track checkpoint, a final platform) carries a GuideTarget; the HUD's guide
// arrow and minimap point at the one the player should go to now.
//
// GuideTarget  order  lower goes first; objectives that are shown one at a time can all
//                     keep 0, since only the shown (active) ones count
//              label  what the HUD may say of it ("Bus stop", "Finish")
//              what   what kind of place it is, for those that must act on it (the autopilot,
//                     the walker's door marker): "place" (drive through or to it), "gate",
//                     "stop" and "bay" (stop the bus inside), "car" (pull up behind it),
//                     "walk" (a goal for the walker), "door" (the bus's door, to get back in),
//                     "checkpoint", "platform"
//              area   x, z metres of ground the target covers, turned with it (a bay);
//                     distances are measured to its edge and are 0 inside it; 0, 0: a point.
//                     A bus stop sets it at start from its own trigger, so that 0 m is
//                     where the stop takes the bus
//
// Drivable road surfaces sit on kRoadLayer, so that navigation and the minimap can tell a
// road from the grass beside it.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Registry.h"

namespace engine {

class World;

inline constexpr int kRoadLayer = 8;

enum class GuideWhat { Place, Gate, Stop, Bay, Car, Walk, Door, Checkpoint, Platform };

// "bay" for GuideWhat::Bay; null for a name that is none.
const char* guideWhatName(GuideWhat w);
bool guideWhatFromName(const std::string& name, GuideWhat& out);

// Written in scenes by name, so that a level reads "what": "bay".
template <>
struct Codec<GuideWhat, void> {
  static constexpr const char* expected =
      "one of \"place\", \"gate\", \"stop\", \"bay\", \"car\", \"walk\", \"door\", \"checkpoint\", "
      "\"platform\"";
  static void read(GuideWhat& v, const Json& j, ReadContext&) {
    if (!j.is_string() || !guideWhatFromName(j.get<std::string>(), v))
      throw FieldError(std::string("expected ") + expected);
  }
  static Json write(const GuideWhat& v) { return guideWhatName(v); }
};

class GuideTarget : public Component {
 public:
  int order = 0;
  std::string label;
  GuideWhat what = GuideWhat::Place;
  // Stopped inside (a stop, a bay) or behind (a car) rather than driven through.
  bool stopsTheBus() const { return what == GuideWhat::Stop || what == GuideWhat::Bay || what == GuideWhat::Car; }
  // Reached on foot.
  bool forTheWalker() const { return what == GuideWhat::Walk || what == GuideWhat::Door; }
  Vec2 area{0, 0};
  static void describe(Kind<GuideTarget>& k);
};

namespace guide {
// The target the player should head for from `from`: among the active, enabled targets the
// lowest order, then the nearest. Null when the level shows none.
GuideTarget* next(const World& world, const Vec3& from);

// The point of the target's ground (its area, or its position) nearest to `from`, on the
// ground plan (x, z); `from` itself when it stands inside the area.
Vec2 nearestOnGround(const GuideTarget& target, Vec2 from);
}  // namespace guide

}  // namespace engine
