#pragma once
// The HUD's GET OUT and GET IN buttons are one set for every on-foot level: they act on the
// running level's own ExitCarScript and on the walker who is out now, found at the press.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class OnFootControls : public engine::Component {
 public:
  void ExitCarClicked();
  void EnterButtonClicked();
  static void describe(engine::Kind<OnFootControls>& k);
};

}  // namespace game
