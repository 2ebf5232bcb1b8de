#include "game/missions/CheckPointScript.h"

#include "engine/Animation.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/Lookup.h"
#include "game/cameras/VehicleCameraController.h"
#include "game/missions/StuntFinalPosition.h"
#include "game/progress/GameplayScript.h"
#include "game/progress/StoredChoices.h"
#include "game/progress/TimeTrialScript.h"

namespace game {

using engine::Log;
using engine::need;

bool CheckPointScript::isOver = false;

namespace {
engine::SceneObject& mainCamera(const engine::Component& c) {
  return need(c.FindWithTag("MainCamera"), "the object tagged \"MainCamera\"");
}
VehicleCameraController& vehicleCamera(const engine::Component& c) {
  return need(mainCamera(c).GetComponent<VehicleCameraController>(), "VehicleCameraController on the main camera");
}
}  // namespace

void CheckPointScript::Start() {
  // A parent set in the scene wins; the tag search only fills an empty reference.
  if (!checkpointParent) checkpointParent = FindWithTag("CheckpointRoute");
}

void CheckPointScript::touched(engine::SceneObject& other) {
  Log::Info("Other Game Object " + other.name);
  if (other.CompareTag("checkpoint")) {
    // The collider sits on a child of the gate, so the parent is the object to hide.
    engine::Transform* gateT = other.transform().parent();
    engine::SceneObject& gate = need(gateT, "the gate above " + other.name).gameObject();
    gate.SetActive(false);
    // Detaching removes the gate from the route's child list, which moves the following gates down
    // one index. enableNextCheckPoint relies on this, so the order matters.
    gate.transform().setParent(nullptr);
    enableNextCheckPoint();
  } else if (other.CompareTag("stuntfail")) {
    if (GameplayScript::isGameComplete) return;
    // Child 0 of the bus must be the splash effect.
    splashParticles = &transform().child(0).gameObject();
    splashParticles->SetActive(true);
    // Set at once, although the dialog comes 0.1 s later, so a final position touched in between
    // is ignored.
    GameplayScript::isGameComplete = true;
    vehicleCamera(*this).target.reset();
    Invoke("Gameovershow", 0.1f);
    // The controls, the clock and the stunt object are optional and skipped when absent, unlike
    // the main camera, which goes through need.
    if (engine::SceneObject* controls = Find("Racing Controls")) controls->SetActive(false);
    if (auto* clock = FindObjectOfType<TimeTrialScript>()) clock->setEnabled(false);
    if (auto* stunt = FindObjectOfType<StuntFinalPosition>()) stunt->setEnabled(false);
  } else if (other.CompareTag("stuntfinalposition")) {
    if (GameplayScript::isGameComplete) return;
    GameplayScript::isGameComplete = true;
    auto* clock = FindObjectOfType<TimeTrialScript>();
    if (clock) {
      // The clock is stopped before its remaining time is taken, and the component is disabled
      // only at the end.
      clock->iscurrenttime = false;
      clock->GetRemainingTime();
    }
    if (engine::SceneObject* finish = FindWithTag("Finish"))
      if (auto* anim = finish->GetComponent<engine::Animation>()) anim->setEnabled(false);
    engine::SceneObject& cam = mainCamera(*this);
    vehicleCamera(*this).target.reset();
    cam.transform().child(0).gameObject().SetActive(true);
    withInstance<GameplayScript>("GameplayScript", "HideGameButtons()", [](GameplayScript& g) { g.HideGameButtons(); });
    isOver = true;
    if (clock) clock->setEnabled(false);
    // The bus is frozen in GameComplete, so this class leaves it free to roll on for these 3 s.
    Invoke("GameComplete", 3);
  }
}

void CheckPointScript::enableNextCheckPoint() {
  if (!checkpointParent) return;
  engine::Transform& gates = checkpointParent->transform();
  // After the last gate has been detached the list is empty and there is nothing to enable.
  if (gates.childCount() == 0) return;
  // The index stays the same while the list shrinks. With gates A, B, C and index 0, touching A
  // leaves B, C, so child 0 is now B.
  gates.child(checkpointcount).gameObject().SetActive(true);
}

void CheckPointScript::freezeBus() {
  // A kinematic body is no longer moved by forces or collisions.
  need(gameObject().GetComponent<engine::Rigidbody>(), "a Rigidbody on the bus").isKinematic = true;
}

void CheckPointScript::OnTriggerEnter(engine::Collider& other) { touched(other.gameObject()); }

void CheckPointScript::GameComplete() {
  withInstance<GameplayScript>("GameplayScript", "ShowGameComplete()", [](GameplayScript& g) { g.ShowGameComplete(); });
  freezeBus();
}

void CheckPointScript::Gameovershow() {
  withInstance<GameplayScript>("GameplayScript", "ShowGameOver()", [](GameplayScript& g) { g.ShowGameOver(); });
}

void CheckPointScript::checkStatusOfFillbar() {
  if (healthBar->fillAmount == 0)
    withInstance<GameplayScript>("GameplayScript", "ShowGameOver()", [](GameplayScript& g) { g.ShowGameOver(); });
}

void CheckPointScript::describe(engine::Kind<CheckPointScript>& k) {
  using C = CheckPointScript;
  k.field("checkpointcount", &C::checkpointcount)
      .field("checkpointParent", &C::checkpointParent)
      .field("healthBar", &C::healthBar)
      .state("splashParticles", &C::splashParticles)
      .op("enableNextCheckPoint", &C::enableNextCheckPoint)
      .op("GameComplete", &C::GameComplete)
      .op("Gameovershow", &C::Gameovershow)
      .op("checkStatusOfFillbar", &C::checkStatusOfFillbar);
}

void CarPointerScript::Start() {
  CarsParent = &need(Find("Cars"), "the object named \"Cars\"");
  const int bus = stored::bus(store());
  // Bus numbers start at 1 and child indices at 0: bus 3 is child 2. The children of "Cars" must
  // therefore stand in bus order.
  SelectedCar = &CarsParent->transform().child(bus - 1).gameObject();
}

void CarPointerScript::Update() {
  const engine::Transform& car = SelectedCar->transform();
  const engine::Vec3 busPos = car.position();
  const engine::Vec3 own = transform().position();
  // Follows in the ground plane and keeps its own height: a bus at (4, 1, 9) and a marker at
  // height 30 give (4, 30, 9).
  transform().setPosition({busPos.x, own.y, busPos.z});
  const engine::Vec3 ownAngles = transform().eulerAngles();
  // Only the heading comes from the bus; the marker keeps its own x angle, and z is held at 90.
  transform().setEulerAngles({ownAngles.x, car.eulerAngles().y, 90});
}

void CarPointerScript::describe(engine::Kind<CarPointerScript>& k) {
  k.field("CarsParent", &CarPointerScript::CarsParent).field("SelectedCar", &CarPointerScript::SelectedCar);
}

}  // namespace game
