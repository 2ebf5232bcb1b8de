#pragma once
// The level list of the chosen mode: unlocked levels lose their lock, a press stores the
// level and fills a timed loading bar, and the next control opens the garage.
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class LevelSelectionScript : public engine::Component {
 public:
  std::vector<engine::ObjectRef> levels;
  std::vector<engine::ObjectRef> locks;
  engine::ObjectRef levelLoadDialog;
  engine::ObjectRef levelbackground;
  engine::ObjectRef ScrollViewFirst2modes;
  engine::ObjectRef ScrollViewLastMode;
  engine::ObjectRef loading;
  engine::ObjectRef NextButtonTextCalled;

  void Start() override;
  void LevelButtonClicked(int level);
  void LevelLoad();
  void BackButtonClicked();
  void SelectButtonClicked();
  void Back();
  static void describe(engine::Kind<LevelSelectionScript>& k);

 private:
  engine::Routine LoadYourAsyncScene();
  void NextAButtonActive();
  // Hides the lock overlays from..to (inclusive) of the buttons that exist.
  void unlock(int from, int to, bool logNames);
  // Marks the levels won before (their button's child "Done", where it has one).
  void showDone();
  int selectedLevel = 0;
  int totalLevels = 1;
  int currentMode = 0;
};

}  // namespace game
