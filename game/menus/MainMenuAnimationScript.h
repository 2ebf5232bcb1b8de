#pragma once
// The main menu's background pictures, one after another every six seconds.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class MainMenuAnimationScript : public engine::Component {
 public:
  engine::ObjectRef img1;
  engine::ObjectRef img2;
  engine::ObjectRef img3;
  engine::ObjectRef img4;

  void Start() override;
  void playAnimation();
  void HideAll();
  static void describe(engine::Kind<MainMenuAnimationScript>& k);

 private:
  int currentImg = 1;
};

}  // namespace game
