#pragma once
// The environment screen: keeps the chosen environment for this run and opens the garage.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class EnvironmentHandler : public engine::Component {
 public:
  void EnvironmentButtonClicked(int index);
  void BackButtonClicked();
  static void describe(engine::Kind<EnvironmentHandler>& k);
};

}  // namespace game
