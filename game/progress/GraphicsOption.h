#pragma once
// The pause menu's graphics quality: each press moves to the next render scale (automatic,
// high, medium, low), kept in the store as a player option and shown on the button.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace game {

class GraphicsOption : public engine::Component {
 public:
  engine::Ref<engine::Text> label;
  void Start() override;
  void Cycle();
  static void describe(engine::Kind<GraphicsOption>& k);

 private:
  void show();
};

}  // namespace game
