#pragma once
#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class RealCamera : public engine::Component {
 public:
  static bool righLong;
  static void describe(engine::Kind<RealCamera>& k);
};

}  // namespace game
