#pragma once
#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class CheckPointScript : public engine::Component {
 public:
  static bool isOver;
  static void describe(engine::Kind<CheckPointScript>& k);
};

}  // namespace game
