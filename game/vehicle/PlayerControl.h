#pragma once
// Keyboard control of the demonstration car; it plays no part in driving the bus.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class PlayerControl : public engine::Component {
 public:
  void Update() override;
  static void describe(engine::Kind<PlayerControl>& k);
};

}  // namespace game
