/*
 * Keeps the environment number in a static, so it belongs to no single instance.
 */
#pragma once
#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class GameConstants : public engine::Component {
 public:
  static int enviormentNo;
  static void describe(engine::Kind<GameConstants>& k);
};

}  // namespace game
