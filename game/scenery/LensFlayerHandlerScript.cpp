#include "game/scenery/LensFlayerHandlerScript.h"

#include "engine/Registry.h"

namespace game {

using engine::WaitForSeconds;

void LensFlayerHandlerScript::Start() { StartCoroutine(blueLight()); }

engine::Routine LensFlayerHandlerScript::blueLight() {
  car1BL->setEnabled(true);
  co_await WaitForSeconds{0.1f};
  car1BL->setEnabled(false);
  co_await WaitForSeconds{0.1f};
  car1BL->setEnabled(true);
  co_await WaitForSeconds{0.1f};
  car1BL->setEnabled(false);
  // The longer dark gap sets the two colours apart.
  co_await WaitForSeconds{0.2f};
  // The handover comes last, so the two patterns do not overlap.
  StartCoroutine(redLight());
}

engine::Routine LensFlayerHandlerScript::redLight() {
  car1RL->setEnabled(true);
  co_await WaitForSeconds{0.1f};
  car1RL->setEnabled(false);
  co_await WaitForSeconds{0.1f};
  car1RL->setEnabled(true);
  co_await WaitForSeconds{0.1f};
  car1RL->setEnabled(false);
  co_await WaitForSeconds{0.2f};
  StartCoroutine(blueLight());
}

void LensFlayerHandlerScript::describe(engine::Kind<LensFlayerHandlerScript>& k) {
  k.field("car1BL", &LensFlayerHandlerScript::car1BL).field("car1RL", &LensFlayerHandlerScript::car1RL);
}

}  // namespace game
