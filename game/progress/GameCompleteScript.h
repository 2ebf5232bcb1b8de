#pragma once
// Buttons of the level-complete dialog.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class GameCompleteScript : public engine::Component {
 public:
  void NextButtonClicked();
  void RestartButtonClicked();
  void HomeButtonClicked();
  void LikeButtonClicked();
  static void describe(engine::Kind<GameCompleteScript>& k);

 private:
  int currentLevel = 0;
};

class GameFailScript : public engine::Component {
 public:
  void RestartButtonClicked();
  void HomeButtonClicked();
  static void describe(engine::Kind<GameFailScript>& k);
};

}  // namespace game
