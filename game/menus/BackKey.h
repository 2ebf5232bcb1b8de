#pragma once
// The phone's back key on a screen or a dialog: when it is released, the screen's own back
// control runs (on a dialog, its cancel or dismiss button), unless one of the listed dialogs
// or its loading panel is open. A dialog's back key sits on the dialog itself, so it only
// listens while the dialog is shown.
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace engine {
class World;
}

namespace game {

class BackKey : public engine::Component {
 public:
  std::vector<engine::UIBinding> onBack;
  std::vector<engine::ObjectRef> unlessShown;
  void Update() override;
  static void describe(engine::Kind<BackKey>& k);

  // Whether some BackKey of this world acted on the back key in the current frame, so that
  // a screen-wide handler (the pause menu) leaves that press alone whichever runs first.
  static bool tookThisFrame(engine::World& world);

 private:
  static const engine::World* tookWorld_;
  static long long tookFrame_;
};

}  // namespace game
