#pragma once
// Where a boarding passenger's walk ends, beside the bus door: the passenger is aboard.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class PassengerEndPosition : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
  static void describe(engine::Kind<PassengerEndPosition>& k);
};

}  // namespace game
