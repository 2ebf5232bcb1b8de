#include "game/missions/PlayerSitInCar.h"

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "game/Lookup.h"
#include "game/cameras/VehicleCameraController.h"
#include "game/missions/BusDoor.h"
#include "game/missions/ExitCarScript.h"
#include "game/progress/GameplayScript.h"

namespace game {

using engine::Log;
using engine::need;

bool PlayerSitInCar::canEnter() const {
  if (!player->activeInHierarchy() || onFootLocked()) return false;
  // A level without door spots keeps to the touch of the bus alone.
  const BusDoor* door = BusDoor::ofSelectedBus(world());
  return door == nullptr || door->within(player->transform().position());
}

void PlayerSitInCar::offer(bool on) {
  if (enterCarButton->activeSelf() != on) enterCarButton->SetActive(on);
}

// Touching the bus offers the way in, but only at its door: the walker's reach also meets
// other triggers (a fine post, a bay) that say nothing about the bus.
void PlayerSitInCar::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("sitcar")) return;
  offer(canEnter());
  Log::Info("here");
}

void PlayerSitInCar::OnTriggerStay(engine::Collider& other) {
  if (other.gameObject().CompareTag("sitcar")) offer(canEnter());
}

void PlayerSitInCar::OnTriggerExit(engine::Collider& other) {
  if (other.gameObject().CompareTag("sitcar")) offer(canEnter() && BusDoor::ofSelectedBus(world()) != nullptr);
}

// The door spot stands a step off the bus's side, where the reach may not touch the body.
void PlayerSitInCar::Update() {
  if (BusDoor::ofSelectedBus(world()) != nullptr)
    offer(canEnter());
  else if (!canEnter())
    offer(false);
}

void PlayerSitInCar::EnterButtonClicked() {
  if (!canEnter()) {
    Log::Info("Enter Car ignored: not at the bus's door");
    return;
  }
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
