#pragma once
#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class PauseMenuScript : public engine::Component {
 public:
  static bool isGamePaused;
  static void describe(engine::Kind<PauseMenuScript>& k);
};

}  // namespace game
