#pragma once
#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class TrafficStop : public engine::Component {
 public:
  static engine::ObjectRef TrafficCar;
  static void describe(engine::Kind<TrafficStop>& k);
};

}  // namespace game
