#pragma once
// The light bar of an emergency vehicle: two quick blue flashes, then two red, for ever
// (one cycle a second). Freezes with the game.
#include "engine/Component.h"
#include "engine/Looks.h"
#include "engine/RegistryFwd.h"
#include "engine/Routine.h"

namespace game {

class LensFlayerHandlerScript : public engine::Component {
 public:
  engine::Ref<engine::LensFlare> car1BL;
  engine::Ref<engine::LensFlare> car1RL;

  void Start() override;
  static void describe(engine::Kind<LensFlayerHandlerScript>& k);

 private:
  engine::Routine blueLight();
  engine::Routine redLight();
};

}  // namespace game
