#include "game/missions/ChallanPositionScript.h"

#include "engine/Animation.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "game/missions/ExitCarScript.h"

namespace game {

using engine::Log;
using engine::need;

void ChallanPositionScript::OnTriggerEnter(engine::Collider& other) {
  // The open dialog is tested too, so a repeated contact before confirmation does not run the
  // steps again.
  if (!other.gameObject().CompareTag("challan") || confirmed || challandialouge->activeInHierarchy()) return;
  // The stored axes are zeroed as well as the joystick hidden, so the last push does not remain in
  // the store.
  store().SetFloat("JoyStickValX", 0.0f);
  store().SetFloat("JoyStickValY", 0.0f);
  auto& exitCar = need(FindObjectOfType<ExitCarScript>(), "the level's ExitCarScript");
  exitCar.MyJoystick->SetActive(false);
  Log::Info("joystick false");
  challandialouge->SetActive(true);
}

void ChallanPositionScript::DialougeBoxFalse() {
  confirmed = true;
  challandialouge->SetActive(false);
  parkingpath->SetActive(false);
  passengercharacter->SetActive(true);
  need(passengercharacter->GetComponent<engine::Animator>(), "an Animator on " + passengercharacter->path())
      .setEnabled(true);
}

void ChallanPositionScript::describe(engine::Kind<ChallanPositionScript>& k) {
  using C = ChallanPositionScript;
  k.field("challanobjectivetext", &C::challanobjectivetext)
      .field("challandialouge", &C::challandialouge)
      .field("passengercharacter", &C::passengercharacter)
      .field("parkingpath", &C::parkingpath)
      .state("confirmed", &C::confirmed)
      .op("DialougeBoxFalse", &C::DialougeBoxFalse);
}

}  // namespace game
