#pragma once
// Hurdle smashes, revives and the nitro boost of the driven bus.
#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class VehicleNitro : public engine::Component {
 public:
  // Puts the bus back at its last revive checkpoint.
  void ReviveFromLastCheckPointSmash();
  static void describe(engine::Kind<VehicleNitro>& k);
};

}  // namespace game
