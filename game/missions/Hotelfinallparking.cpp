#include "game/missions/Hotelfinallparking.h"

#include <algorithm>

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/Lookup.h"
#include "game/cameras/VehicleCameraController.h"
#include "game/missions/ExitCarScript.h"
#include "game/progress/GameplayScript.h"

namespace game {

using engine::need;

void Hotelfinallparking::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("sitcar")) return;
  parkingimage->setEnabled(true);
  Isfinalparking = true;
}

void Hotelfinallparking::OnTriggerExit(engine::Collider&) {
  Isfinalparking = false;
  parkingimage->fillAmount = 0;
  parkingimage->setEnabled(false);
}

void Hotelfinallparking::Update() {
  engine::Image& bar = *parkingimage;
  // The clamp gives an exact 1 for the test below: 0.995 plus 0.016 becomes 1. Leaving the bay
  // sets the bar back to 0, so the time must be spent in one stay.
  if (bar.fillAmount < 1 && Isfinalparking) bar.fillAmount = std::min(1.0f, bar.fillAmount + time().deltaTime);
  if (bar.fillAmount != 1 || !Isfinalparking) return;
  // A level that has already ended (the clock ran out) is not won by parking afterwards.
  if (!scheduled && GameplayScript::isGameComplete) return;
  // From here on the code runs on each frame while the bar is full and the car is in the bay, not
  // just once. The repeated turn of the pivot needs that; the other steps set the same values
  // again.
  const int bus = store().GetInt("SelectedBus", 1);
  if (bus >= 1 && bus <= 4) {
    const engine::ObjectRef* cars[] = {&car1, &car2, &car3, &car4};
    const engine::ObjectRef* pivots[] = {&car1com, &car2com, &car3com, &car4com};
    engine::SceneObject& car = **cars[bus - 1];
    need(car.GetComponent<engine::Rigidbody>(), "a Rigidbody on " + car.path()).isKinematic = true;
    engine::Transform& pivot = (*pivots[bus - 1])->transform();
    const engine::Vec3 e = pivot.eulerAngles();
    // Half a degree about the vertical axis per frame, so 720 frames make a full circle. The other
    // two angles are written back as they were read.
    pivot.setEulerAngles({e.x, e.y + 0.5f, e.z});
  }
  withInstance<GameplayScript>("GameplayScript", "HideGameButtons()", [](GameplayScript& g) { g.HideGameButtons(); });
  withInstance<VehicleCameraController>(
      "VehicleCameraController", "circling the parked car",
      [](VehicleCameraController& cam) { cam.smoothFollowSettings.followVelocity = false; });
  parkingimage->setEnabled(false);
  need(transform().find("parking path"), "the child \"parking path\" of " + gameObject().path())
      .gameObject()
      .SetActive(false);
  // Set before the delayed call is requested, so later frames keep circling without queuing a
  // second one. It also lets the circling go on after isGameComplete has become true.
  if (!scheduled) {
    scheduled = true;
    stopLevelClocks();
    Invoke("ShowgameComplete", 6);
  }
}

void Hotelfinallparking::ShowgameComplete() {
  // The level may have ended during the delay; in that case the completion screen is not asked
  // for.
  if (GameplayScript::isGameComplete) return;
  withInstance<GameplayScript>("GameplayScript", "ShowGameComplete()", [](GameplayScript& g) { g.ShowGameComplete(); });
}

void Hotelfinallparking::describe(engine::Kind<Hotelfinallparking>& k) {
  using C = Hotelfinallparking;
  k.field("parkingimage", &C::parkingimage)
      .state("Isfinalparking", &C::Isfinalparking)
      .field("car1", &C::car1)
      .field("car2", &C::car2)
      .field("car3", &C::car3)
      .field("car4", &C::car4)
      .field("car1com", &C::car1com)
      .field("car2com", &C::car2com)
      .field("car3com", &C::car3com)
      .field("car4com", &C::car4com)
      .state("scheduled", &C::scheduled)
      .op("ShowgameComplete", &C::ShowgameComplete);
}

}  // namespace game
