#pragma once
#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class TimeTrialScript : public engine::Component {
 public:
  static float currenttime;
  static void describe(engine::Kind<TimeTrialScript>& k);
};

}  // namespace game
