#pragma once
// Way-finding. Every place a player must drive or walk to next (a gate, a stop, a bay, a
// walker goal, a track checkpoint, a final platform) carries a GuideTarget; the HUD's guide
// arrow and minimap point at the one the player should go to now.
//
// GuideTarget  order  lower goes first; objectives that are shown one at a time can all
//                     keep 0, since only the shown (active) ones count
//              label  what the HUD may say of it ("Bus stop", "Finish")
//
// Drivable road surfaces sit on kRoadLayer, so that navigation and the minimap can tell a
// road from the grass beside it.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"

namespace engine {

class World;

inline constexpr int kRoadLayer = 8;

class GuideTarget : public Component {
 public:
  int order = 0;
  std::string label;
  static void describe(Kind<GuideTarget>& k);
};

namespace guide {
// The target the player should head for from `from`: among the active, enabled targets the
// lowest order, then the nearest. Null when the level shows none.
GuideTarget* next(const World& world, const Vec3& from);
}  // namespace guide

}  // namespace engine
