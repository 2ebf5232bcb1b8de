#pragma once
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

// The camera of the stunt tracks drops to 2.81 over the vehicle where it passes this
// volume (and stays there).
class OffRoundAngle : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
  static void describe(engine::Kind<OffRoundAngle>& k);
};

}  // namespace game
