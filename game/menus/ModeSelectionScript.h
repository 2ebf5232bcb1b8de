#pragma once
// The mode screen: stores the chosen game mode and opens the level list.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class ModeSelectionScript : public engine::Component {
 public:
  void FreeModeClicked();
  void TimeTrialModeClicked();
  void ArcadeModeClicked();
  void backbuttonclicked();
  static void describe(engine::Kind<ModeSelectionScript>& k);

 private:
  void choose(int mode);
};

}  // namespace game
