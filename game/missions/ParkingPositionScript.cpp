/*
 * Runs a pick-up stop as a sequence advanced from Update. The triggers note whether the bus is in
 * the bay, a full bar leads to ActivateParking, and the door button sends the passenger walking.
 * PassengerEndPosition then raises the shared PassengerCount, which Update takes as the signal for
 * DriveBusAgain; that hands the bus back, enables the next position and destroys the bay. The
 * stopbay functions hold the mechanics and keep no state of their own.
 */
#include "game/missions/ParkingPositionScript.h"

#include "engine/Animation.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/Lookup.h"
#include "game/progress/GameplayScript.h"
#include "game/vehicle/VehicleStandardInput.h"

namespace game {

using engine::Log;
using engine::need;

// One counter for all pick-up stops, raised from PassengerEndPosition, which needs no reference to
// the bay that is waiting.
int ParkingPositionScript::PassengerCount = 0;

namespace stopbay {

void findBuses(const engine::Component& bay, std::vector<engine::ObjectRef>& buses) {
  engine::Transform& cars = need(bay.Find("Cars"), "the object named \"Cars\"").transform();
  // Buses are taken by child order, so "Cars" must have at least four children. Whatever the list
  // held before is replaced.
  buses.assign(4, {});
  for (int i = 0; i < 4; ++i) buses[static_cast<std::size_t>(i)] = &cars.child(i).gameObject();
}

bool isBus(const engine::Collider& other) { return other.gameObject().CompareTag("Player"); }

void showBar(engine::Image& bar, bool shown) { bar.gameObject().SetActive(shown); }

// Answers from the value before the addition, so a full bar is reported one call late: 0.95 plus
// 0.1 is stored as 1.05 and returns false, and the next call returns true. The value can pass 1,
// which is why the test is not for equality.
bool fill(engine::Image& bar, float dt) {
  const float f = bar.fillAmount;
  if (f < 1) bar.fillAmount = f + dt;
  return f >= 1;
}

// All four buses are moved, not just the one in use, so the caller need not know which was
// selected. Their positions coincide in x and z afterwards.
void parkBuses(const engine::Transform& bay, const std::vector<engine::ObjectRef>& buses) {
  const engine::Vec3 at = bay.position();
  for (const engine::ObjectRef& b : buses) {
    engine::Transform& t = b->transform();
    t.setPosition({at.x, t.position().y, at.z});
    t.setRotation(bay.rotation());
    auto& rb = need(b->GetComponent<engine::Rigidbody>(), "a Rigidbody on " + b->name);
    rb.isKinematic = true;
    // Parked means at rest: the bus must not roll off with the speed it came in at.
    rb.velocity = {0, 0, 0};
    rb.angularVelocity = {0, 0, 0};
  }
}

// The flag is what isKinematic becomes: true holds the buses, false lets them go.
void freeBuses(const std::vector<engine::ObjectRef>& buses, bool frozen) {
  for (const engine::ObjectRef& b : buses)
    need(b->GetComponent<engine::Rigidbody>(), "a Rigidbody on " + b->name).isKinematic = frozen;
}

void walkPassenger(const engine::Component& bay) {
  engine::Transform& group = need(bay.transform().find("Characters"), "the bay's child \"Characters\"");
  engine::SceneObject& passenger = group.child(0).gameObject();
  need(passenger.GetComponent<engine::Animator>(), "an Animator on " + passenger.path()).SetBool("walk", true);
}

void driverControls(bool shown) {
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

}  // namespace stopbay

// PassengerCount is static and outlives the level, so a 1 left from an earlier stop would send the
// bus off before anyone had boarded.
void ParkingPositionScript::Start() {
  stopbay::findBuses(*this, Buses);
  PassengerCount = 0;
  isPassengerIsInTheBus = false;
  isInParkingPosition = false;
  isReadyTostartParking = false;
}

void ParkingPositionScript::OnTriggerEnter(engine::Collider& other) {
  if (!stopbay::isBus(other)) return;
  isInParkingPosition = true;
  stopbay::showBar(*parkingImage, true);
}

// Leaving early loses the progress made. After parking, an exit does no harm, as Update no longer
// looks at isInParkingPosition.
void ParkingPositionScript::OnTriggerExit(engine::Collider& other) {
  if (!stopbay::isBus(other)) return;
  isInParkingPosition = false;
  parkingImage->fillAmount = 0;
  stopbay::showBar(*parkingImage, false);
}

void ParkingPositionScript::Update() {
  // The order of the conditions matters: fill changes the bar, so it may run only with the bus in
  // the bay and the stop not yet taken over.
  if (isInParkingPosition && !isReadyTostartParking && stopbay::fill(*parkingImage, time().deltaTime))
    ActivateParking();
  // A pedal press lets the bus go (the input adapter clears the kinematic flag): while the
  // passenger boards, the stop keeps every bus frozen.
  if (isReadyTostartParking && !isPassengerIsInTheBus) stopbay::freeBuses(Buses, true);
  // The second test keeps the departure from running again if Update is called once more before
  // the bay is gone.
  if (PassengerCount == 1 && !isPassengerIsInTheBus) DriveBusAgain();
}

void ParkingPositionScript::ActivateParking() {
  // Has to come before parkBuses, since releasing the pedal clears the kinematic flag and would
  // undo the freeze.
  stopbay::driverControls(false);
  parkingImage->fillAmount = 0;
  // Stays true for the rest of the stop: it blocks a second filling of the bar and starts the
  // refreezing in Update.
  isReadyTostartParking = true;
  stopbay::parkBuses(transform(), Buses);
  MainCamera->SetActive(false);
  ParkingCamera->SetActive(true);
  OpenGateButton->SetActive(true);
  transform().child(0).gameObject().SetActive(false);
  need(transform().find("arrow"), "the bay's child \"arrow\"").gameObject().SetActive(false);
  Log::Info("bus parked at " + gameObject().name);
}

// Only starts the walk. The stop waits, buses frozen, until the passenger reaches the end position
// and is counted there.
void ParkingPositionScript::DoorOpenButtonClicked() {
  stopbay::walkPassenger(*this);
  OpenGateButton->SetActive(false);
}

void ParkingPositionScript::DriveBusAgain() {
  // Ends the refreezing in Update, which would otherwise take hold of the buses again after they
  // are freed below.
  isPassengerIsInTheBus = true;
  MainCamera->SetActive(true);
  ParkingCamera->SetActive(false);
  stopbay::freeBuses(Buses, false);
  FinalPosition->SetActive(true);
  stopbay::driverControls(true);
  Log::Info("passenger aboard at " + gameObject().name);
  // Comes last because the steps above still use the bay's own fields and name.
  Destroy(gameObject());
}

void ParkingPositionScript::describe(engine::Kind<ParkingPositionScript>& k) {
  using P = ParkingPositionScript;
  k.state("isInParkingPosition", &P::isInParkingPosition)
      .state("isReadyTostartParking", &P::isReadyTostartParking)
      .field("parkingImage", &P::parkingImage)
      .field("MainCamera", &P::MainCamera)
      .field("ParkingCamera", &P::ParkingCamera)
      .field("Buses", &P::Buses)
      .field("OpenGateButton", &P::OpenGateButton)
      .state("isPassengerIsInTheBus", &P::isPassengerIsInTheBus)
      .field("FinalPosition", &P::FinalPosition)
      .op("ActivateParking", &P::ActivateParking)
      .op("DoorOpenButtonClicked", &P::DoorOpenButtonClicked)
      .op("DriveBusAgain", &P::DriveBusAgain);
}

}  // namespace game
