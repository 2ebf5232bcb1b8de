#include "game/missions/HotelParkingScript.h"

#include <algorithm>

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/Lookup.h"
#include "game/missions/ParkingboyScript.h"
#include "game/progress/GameplayScript.h"

namespace game {

using engine::need;

void HotelParkingScript::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("sitcar")) return;
  parkingimage->setEnabled(true);
  isparkingtrue = true;
}

void HotelParkingScript::OnTriggerExit(engine::Collider& other) {
  // Once the car is handed over, the driver walking out of the bay is not the car leaving
  // it: the guide to the valet must stay. Nor does the bay switching itself off count.
  if (takenOver && !other.gameObject().CompareTag("sitcar")) return;
  if (auto* box = gameObject().GetComponent<engine::BoxCollider>(); box && !box->isActiveAndEnabled()) return;
  isparkingtrue = false;
  parkingimage->fillAmount = 0;
  parkingimage->setEnabled(false);
  parkingimageobject->SetActive(true);
  hotelparkingpath->SetActive(true);
  parkingboypath->SetActive(false);
}

void HotelParkingScript::Update() {
  engine::Image& bar = *parkingimage;
  if (bar.fillAmount < 1 && isparkingtrue) {
    // The bar gains one unit per second of game time, so a full stop takes about a second. The
    // clamp makes it land on exactly 1: 0.99 plus 0.02 gives 1, not 1.01, and the equality test in
    // PlayerParkingPostionTransform depends on that.
    bar.fillAmount = std::min(1.0f, bar.fillAmount + time().deltaTime);
    PlayerParkingPostionTransform();
  }
}

void HotelParkingScript::PlayerParkingPostionTransform() {
  // Update calls this on each filling frame, so anything short of a full bar must do nothing. Once
  // the bar is 1, Update stops calling and the takeover is not repeated.
  if (parkingimage->fillAmount != 1) return;
  takenOver = true;
  withInstance<GameplayScript>("GameplayScript", "HideGameButtons()", [](GameplayScript& g) { g.HideGameButtons(); });
  parkingimage->setEnabled(false);
  const int bus = store().GetInt("SelectedBus", 1);
  engine::Ref<engine::Rigidbody>* cars[] = {&car1, &car2, &car3, &car4};
  // SelectedBus counts from 1, so bus 3 picks cars[2], which is car3. A number outside 1..4
  // freezes no car, but the rest of the takeover still goes ahead.
  if (bus >= 1 && bus <= 4) (*cars[bus - 1])->isKinematic = true;
  parkingimageobject->SetActive(false);
  exitcarbutton->SetActive(true);
  hotelparkingpath->SetActive(false);
  parkingboypath->SetActive(true);
  hotelparkingobjectivedialouge->SetActive(true);
}

void HotelParkingScript::OKhotelparkingobjectivedialougeclicked() {
  auto& valet = need(FindObjectOfType<ParkingboyScript>(), "the valet (ParkingboyScript)");
  valet.arrow->SetActive(true);
  hotelparkingobjectivedialouge->SetActive(false);
  // need() insists on the collider here, as the valet's dialog hangs on his trigger.
  need(valet.gameObject().GetComponent<engine::BoxCollider>(),
       "a BoxCollider on the valet " + valet.gameObject().path())
      .setEnabled(true);
}

void HotelParkingScript::describe(engine::Kind<HotelParkingScript>& k) {
  using C = HotelParkingScript;
  k.field("parkingimage", &C::parkingimage)
      .state("isparkingtrue", &C::isparkingtrue)
      .field("car1", &C::car1)
      .field("car2", &C::car2)
      .field("car3", &C::car3)
      .field("car4", &C::car4)
      .field("parkingimageobject", &C::parkingimageobject)
      .field("exitcarbutton", &C::exitcarbutton)
      .field("hotelparkingpath", &C::hotelparkingpath)
      .field("hotelparkingobjectivedialouge", &C::hotelparkingobjectivedialouge)
      .field("parkingboypath", &C::parkingboypath)
      .state("takenOver", &C::takenOver)
      .op("PlayerParkingPostionTransform", &C::PlayerParkingPostionTransform)
      .op("OKhotelparkingobjectivedialougeclicked", &C::OKhotelparkingobjectivedialougeclicked);
}

}  // namespace game
