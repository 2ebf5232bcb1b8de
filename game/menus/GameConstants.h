#pragma once
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class GameConstants : public engine::Component {
 public:
  static int enviormentNo;
  static void describe(engine::Kind<GameConstants>& k);
};

}  // namespace game
