#pragma once
#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class ParkingPositionScript : public engine::Component {
 public:
  static int PassengerCount;
  static void describe(engine::Kind<ParkingPositionScript>& k);
};

}  // namespace game
