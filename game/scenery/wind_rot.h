#pragma once
// A windmill's rotor. It turns a fixed step every frame, not every second, so it keeps
// turning behind a paused game and spins faster on a faster phone.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class wind_rot : public engine::Component {
 public:
  void Update() override;
  static void describe(engine::Kind<wind_rot>& k);
};

}  // namespace game
