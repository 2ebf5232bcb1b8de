#pragma once
// A developer aid: F writes a numbered screenshot.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class ScreenShotScript : public engine::Component {
 public:
  int resolutionX = 2;
  void Start() override;
  void Update() override;
  static void describe(engine::Kind<ScreenShotScript>& k);

 private:
  int imageName = 0;
};

}  // namespace game
