#include "game/missions/StopBay.h"

#include "engine/Animation.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/world/Guide.h"
#include "game/Lookup.h"
#include "game/progress/GameplayScript.h"
#include "game/vehicle/VehicleStandardInput.h"

namespace game {

using engine::need;

namespace {

bool isBus(const engine::Collider& other) { return other.gameObject().CompareTag("Player"); }

// A bus still rolling faster than this through the bay (about 15 km/h) is passing, not
// stopping: the bar waits for it to slow. The bay is as long as its painted box, so without
// this a bus driven along it at 30 km/h would be snapped in from full speed.
constexpr float kTakeSpeed = 4.2f;

// Adds the frame's game time to the bar; true when it was full already (time to take over).
bool fill(engine::Image& bar, float dt) {
  const float f = bar.fillAmount;
  if (f < 1) bar.fillAmount = f + dt;
  return f >= 1;
}

}  // namespace

void StopBay::Start() {
  // The four buses, children 0..3 of "Cars".
  engine::Transform& cars = need(Find("Cars"), "the object named \"Cars\"").transform();
  Buses.assign(4, {});
  for (int i = 0; i < 4; ++i) Buses[static_cast<std::size_t>(i)] = &cars.child(i).gameObject();
  isPassengerIsInTheBus = false;
  isInParkingPosition = false;
  isReadyTostartParking = false;
  guideToTrigger();
}

void StopBay::guideToTrigger() {
  auto* guide = gameObject().GetComponent<engine::GuideTarget>();
  const auto* trigger = gameObject().GetComponent<engine::BoxCollider>();
  if (guide == nullptr || trigger == nullptr || !trigger->isTrigger) return;
  // The trigger takes a bus once the bus's own collider (the one tagged "Player", on the
  // bus's object) touches it: the ground the guide measures to is the trigger grown by that
  // collider's smallest half width, so that "0 m" shows exactly where the bay takes the bus.
  float reach = -1;
  for (const engine::ObjectRef& b : Buses)
    if (const auto* own = b ? b->GetComponent<engine::BoxCollider>() : nullptr) {
      const engine::Vec3 s = own->size.get() * b->transform().lossyScale();
      const float half = std::min(std::abs(s.x), std::abs(s.z)) / 2;
      reach = reach < 0 ? half : std::min(reach, half);
    }
  // A hand's breadth less, so that "0 m" is a true overlap and not a graze the physics may
  // not count.
  const float grow = std::max(reach - 0.1f, 0.0f);
  const engine::Vec3 size = trigger->size.get() * transform().lossyScale();
  guide->area = {std::abs(size.x) + 2 * grow, std::abs(size.z) + 2 * grow};
}

void StopBay::OnTriggerEnter(engine::Collider& other) {
  if (!isBus(other)) return;
  isInParkingPosition = true;
  parkingImage->gameObject().SetActive(true);
}

void StopBay::OnTriggerExit(engine::Collider& other) {
  if (!isBus(other)) return;
  isInParkingPosition = false;
  parkingImage->fillAmount = 0;
  parkingImage->gameObject().SetActive(false);
}

bool StopBay::busSlow() const {
  for (const engine::ObjectRef& b : Buses) {
    if (!b || !b->activeInHierarchy()) continue;
    const auto* rb = b->GetComponent<engine::Rigidbody>();
    if (rb != nullptr && glm::length(rb->velocity) > kTakeSpeed) return false;
  }
  return true;
}

void StopBay::Update() {
  if (isInParkingPosition && !isReadyTostartParking && busSlow() && fill(*parkingImage, time().deltaTime))
    ActivateParking();
  // A pedal press lets the bus go (the input adapter clears the kinematic flag): while the
  // passenger walks, the stop keeps every bus frozen.
  if (isReadyTostartParking && !isPassengerIsInTheBus) freeBuses(true);
  if (passengersArrived() == 1 && !isPassengerIsInTheBus) DriveBusAgain();
}

void StopBay::ActivateParking() {
  driverControls(false);
  parkingImage->fillAmount = 0;
  isReadyTostartParking = true;
  // Every bus onto the bay's x/z, keeping its own height, turned as the bay, and frozen.
  const engine::Vec3 at = transform().position();
  for (const engine::ObjectRef& b : Buses) {
    engine::Transform& t = b->transform();
    t.setPosition({at.x, t.position().y, at.z});
    t.setRotation(transform().rotation());
    auto& rb = need(b->GetComponent<engine::Rigidbody>(), "a Rigidbody on " + b->name);
    rb.isKinematic = true;
    // Parked means at rest: the bus must not roll off with the speed it came in at.
    rb.velocity = {0, 0, 0};
    rb.angularVelocity = {0, 0, 0};
  }
  MainCamera->SetActive(false);
  ParkingCamera->SetActive(true);
  need(transform().find("arrow"), "the bay's child \"arrow\"").gameObject().SetActive(false);
  transform().child(0).gameObject().SetActive(false);
  parked();
}

void StopBay::freeBuses(bool frozen) {
  for (const engine::ObjectRef& b : Buses)
    need(b->GetComponent<engine::Rigidbody>(), "a Rigidbody on " + b->name).isKinematic = frozen;
}

void StopBay::walkPassenger() {
  engine::Transform& group = need(transform().find("Characters"), "the bay's child \"Characters\"");
  engine::SceneObject& passenger = group.child(0).gameObject();
  need(passenger.GetComponent<engine::Animator>(), "an Animator on " + passenger.path()).SetBool("walk", true);
}

void StopBay::driverControls(bool shown) {
  // A pedal or steering button held as the controls go would never see its release: the
  // inputs are let go here, before the buses are frozen (letting go of the pedal frees them).
  if (!shown)
    withInstance<VehicleStandardInput>("VehicleStandardInput", "SetRaceInput(0)", [](VehicleStandardInput& in) {
      in.SetRaceInput(0);
      in.SetSteerInput(0);
    });
  withInstance<GameplayScript>("GameplayScript", shown ? "ShowGameButtons()" : "HideGameButtons()",
                               [shown](GameplayScript& g) {
                                 if (!shown)
                                   g.HideGameButtons();
                                 else if (!GameplayScript::isGameComplete)
                                   g.ShowGameButtons();
                               });
}

}  // namespace game
