#pragma once
// Where the alighting passenger's walk ends at the last stop: the passenger has arrived.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class PassengerEndPositionFinalPosition : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
  static void describe(engine::Kind<PassengerEndPositionFinalPosition>& k);
};

}  // namespace game
