#include "game/missions/PlayerSitInCar.h"

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "game/Lookup.h"
#include "game/cameras/VehicleCameraController.h"
#include "game/missions/ExitCarScript.h"
#include "game/progress/GameplayScript.h"

namespace game {

using engine::Log;
using engine::need;

void PlayerSitInCar::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("sitcar")) return;
  enterCarButton->SetActive(true);
  Log::Info("here");
}

void PlayerSitInCar::OnTriggerStay(engine::Collider&) { enterCarButton->SetActive(true); }

void PlayerSitInCar::OnTriggerExit(engine::Collider&) { enterCarButton->SetActive(false); }

void PlayerSitInCar::EnterButtonClicked() {
  auto& exitCar = need(FindObjectOfType<ExitCarScript>(), "the level's ExitCarScript");
  exitCar.speedmeter->SetActive(true);
  const int bus = store().GetInt("SelectedBus", 1);
  const engine::ObjectRef* pivots[] = {&carCom1, &carCom2, &carCom3, &carCom4};
  if (bus >= 1 && bus <= 4) {
    engine::Transform& pivot = (*pivots[bus - 1])->transform();
    withInstance<VehicleCameraController>("VehicleCameraController", "following the bus",
                                          [&pivot](VehicleCameraController& cam) {
                                            cam.target = &pivot;
                                            cam.smoothFollowSettings.followVelocity = true;
                                          });
  }
  withInstance<GameplayScript>("GameplayScript", "ShowGameButtons()", [](GameplayScript& g) { g.ShowGameButtons(); });
  joystick->SetActive(false);
  player->SetActive(false);
  enterCarButton->SetActive(false);
  exitButton->SetActive(true);
  exitCar.CarKinematicFalse();
}

void PlayerSitInCar::describe(engine::Kind<PlayerSitInCar>& k) {
  using C = PlayerSitInCar;
  k.field("carCom1", &C::carCom1)
      .field("carCom2", &C::carCom2)
      .field("carCom3", &C::carCom3)
      .field("carCom4", &C::carCom4)
      .field("player", &C::player)
      .field("enterCarButton", &C::enterCarButton)
      .field("joystick", &C::joystick)
      .field("exitButton", &C::exitButton)
      .op("EnterButtonClicked", &C::EnterButtonClicked);
}

}  // namespace game
