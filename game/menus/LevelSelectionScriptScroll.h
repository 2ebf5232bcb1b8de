#pragma once
// The plain level list without modes, which leads to the environment screen.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class LevelSelectionScriptScroll : public engine::Component {
 public:
  void Start() override;
  void LevelButtonClicked(int level);
  void BackButtonClicked();
  static void describe(engine::Kind<LevelSelectionScriptScroll>& k);
};

}  // namespace game
