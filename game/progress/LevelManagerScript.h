#pragma once
// Writes the level caption of the driving view.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace game {

class LevelManagerScript : public engine::Component {
 public:
  engine::Ref<engine::Text> LevelText;
  engine::Ref<engine::Text> leveltextinGp;
  void Start() override;
  static void describe(engine::Kind<LevelManagerScript>& k);

 private:
  int currentMode = 0;
};

}  // namespace game
