#pragma once
#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class FinalPositionScript : public engine::Component {
 public:
  static int PassengerCount;
  static void describe(engine::Kind<FinalPositionScript>& k);
};

}  // namespace game
