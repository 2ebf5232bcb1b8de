#pragma once
#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class StuntFinalPosition : public engine::Component {
 public:
  static bool isOver;
  static void describe(engine::Kind<StuntFinalPosition>& k);
};

}  // namespace game
