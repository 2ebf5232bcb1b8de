#pragma once
// The phone's back key on a menu screen: when it is released, the screen's own back control
// runs, unless one of the screen's dialogs or its loading panel is open.
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace game {

class BackKey : public engine::Component {
 public:
  std::vector<engine::UIBinding> onBack;
  std::vector<engine::ObjectRef> unlessShown;
  void Update() override;
  static void describe(engine::Kind<BackKey>& k);
};

}  // namespace game
