#include "game/missions/ExitCarScript.h"

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/Lookup.h"
#include "game/cameras/VehicleCameraController.h"
#include "game/missions/BusDoor.h"
#include "game/missions/ChallanPositionScript.h"
#include "game/missions/Hotelfinallparking.h"
#include "game/missions/ParkingboyScript.h"
#include "game/progress/GameplayScript.h"
#include "game/progress/TimeTrialScript.h"

namespace game {

using engine::Log;
using engine::need;

// A free function, so it reaches the current world directly rather than through a component. The
// time-trial clock is optional, and a level without one is left alone.
void stopLevelClocks() {
  withInstance<GameplayScript>("GameplayScript", "StopClock()", [](GameplayScript& g) { g.StopClock(); });
  if (auto* clock = engine::World::current().findObjectOfType<TimeTrialScript>()) {
    clock->iscurrenttime = false;
    clock->setEnabled(false);
  }
}

namespace {
// Whether a live one of a kind (as findObjectsOfType gives them, in the same order) passes
// `test`. These are asked every frame, so from the kind's own list: a cast over every
// component of the scene cost more than the rest of the game's step.
template <class T, class Test>
bool anyLive(const engine::World& w, Test test) {
  for (const T* t : w.componentsOf<T>())
    if (!t->destroyed() && t->gameObject().activeInHierarchy() && test(*t)) return true;
  return false;
}
}  // namespace

bool walkerOnFoot() {
  bool onFoot = false;
  // The first live one decides, as findObjectOfType would have found it.
  anyLive<ExitCarScript>(engine::World::current(), [&](const ExitCarScript& exitCar) {
    onFoot = exitCar.player.get() != nullptr && exitCar.player->activeInHierarchy();
    return true;
  });
  return onFoot;
}

bool onFootLocked() {
  if (GameplayScript::isGameComplete) return true;
  const engine::World& w = engine::World::current();
  return anyLive<Hotelfinallparking>(w, [](const Hotelfinallparking& bay) { return bay.full(); }) ||
         anyLive<ChallanPositionScript>(w,
                                        [](const ChallanPositionScript& post) {
                                          return post.paid() || post.challandialouge->activeInHierarchy();
                                        }) ||
         anyLive<ParkingboyScript>(w,
                                   [](const ParkingboyScript& valet) {
                                     return valet.parkingboydialouge->activeInHierarchy() ||
                                            valet.parkingcamera->activeInHierarchy();
                                   }) ||
         anyLive<ExitCarScript>(w, [](const ExitCarScript& exitCar) {
           return exitCar.DanceDialog.get() != nullptr && exitCar.DanceDialog->activeInHierarchy();
         });
}

void ExitCarScript::Update() {
  if (onFootLocked() && exitCarButton->activeSelf()) exitCarButton->SetActive(false);
}

void ExitCarScript::ExitCarClicked() {
  if (onFootLocked()) {
    Log::Info("Exit Car ignored: the level's end is under way");
    return;
  }
  speedmeter->SetActive(false);
  Log::Info("Exit Car button Clicked");
  player->SetActive(true);
  joystick->SetActive(true);
  exitCarButton->SetActive(false);
  engine::Transform& pivot = playerCom->transform();
  withInstance<VehicleCameraController>("VehicleCameraController", "following the walker",
                                        [&pivot](VehicleCameraController& cam) {
                                          cam.target = &pivot;
                                          cam.smoothFollowSettings.followVelocity = false;
                                        });
  withInstance<GameplayScript>("GameplayScript", "HideGameButtons()", [](GameplayScript& g) { g.HideGameButtons(); });
  setKinematic(true);
  if (BusDoor* door = BusDoor::ofSelectedBus(world())) door->chooseOpenSide();
  const int bus = store().GetInt("SelectedBus", 1);
  const engine::TransformRef* spots[] = {&playerPos1, &playerPos2, &playerPos3, &playerPos4};
  if (bus >= 1 && bus <= 4) player->transform().setPosition((*spots[bus - 1])->position());
}

void ExitCarScript::setKinematic(bool on) {
  // Sets all four bodies, whichever bus is selected, so all four references must be set.
  for (auto* car : {&carKinematic1, &carKinematic2, &carKinematic3, &carKinematic4}) (*car)->isKinematic = on;
}

void ExitCarScript::CarKinematicFalse() { setKinematic(false); }

void ExitCarScript::OkButtonclicked() {
  auto& post = need(FindObjectOfType<ChallanPositionScript>(), "the fine post (ChallanPositionScript)");
  // Marks the post as confirmed first, so the walker standing in its trigger cannot open the
  // dialog again.
  post.DialougeBoxFalse();
  GPsound->setEnabled(false);
  // The fine is paid: the level is won, whatever the clock says while the dialogs play.
  stopLevelClocks();
  Invoke("ShowDancingDialog", 1);
}

void ExitCarScript::ShowDancingDialog() { DanceDialog->SetActive(true); }

void ExitCarScript::DanceDialogYesButtonClicked() {
  // The 18 s count from this click and the dance starts after 1 s, which leaves about 17 s of
  // dancing before the level completes.
  InvokeGameCompleteAfterDance();
  DanceDialog->SetActive(false);
  Invoke("StartDance", 1);
}

void ExitCarScript::DanceDialogNoButtonClicked() {
  // Without a dance the level completes 2 s after the click.
  InvokeGameCompleteWithoutDance();
  DanceDialog->SetActive(false);
}

void ExitCarScript::InvokeGameCompleteAfterDance() { Invoke("Gamecomplete", 18); }

void ExitCarScript::InvokeGameCompleteWithoutDance() { Invoke("Gamecomplete", 2); }

void ExitCarScript::StartDance() {
  Dancesound->setEnabled(true);
  engine::SceneObject& figure = *PlayerAnimator;
  // Looked up by name under the figure; the error text names both the child and the figure's path.
  engine::Transform& body =
      need(figure.transform().find(kDancerBody),
           "the child \"" + std::string(kDancerBody) + "\" of PlayerAnimator (" + figure.path() + ")");
  // Detached before the figure is deactivated, because deactivating a parent also hides its
  // children and would stop the dance.
  body.setParent(nullptr);
  FakePoliceMan->SetActive(true);
  FakePoliceMan->transform().setPosition(figure.transform().position());
  figure.SetActive(false);
}

void ExitCarScript::Gamecomplete() {
  // Another ending (the clock, a fail zone) got there first.
  if (GameplayScript::isGameComplete) return;
  withInstance<GameplayScript>("GameplayScript", "ShowGameComplete()", [](GameplayScript& g) { g.ShowGameComplete(); });
}

void ExitCarScript::describe(engine::Kind<ExitCarScript>& k) {
  using C = ExitCarScript;
  k.field("playerPos1", &C::playerPos1)
      .field("playerPos2", &C::playerPos2)
      .field("playerPos3", &C::playerPos3)
      .field("playerPos4", &C::playerPos4)
      .field("player", &C::player)
      .field("joystick", &C::joystick)
      .field("carKinematic1", &C::carKinematic1)
      .field("carKinematic2", &C::carKinematic2)
      .field("carKinematic3", &C::carKinematic3)
      .field("carKinematic4", &C::carKinematic4)
      .field("playerCom", &C::playerCom)
      .field("exitCarButton", &C::exitCarButton)
      .field("PlayerAnimator", &C::PlayerAnimator)
      .field("DancerAnimator", &C::DancerAnimator)
      .field("FakePoliceMan", &C::FakePoliceMan)
      .field("MyJoystick", &C::MyJoystick)
      .field("GPsound", &C::GPsound)
      .field("Dancesound", &C::Dancesound)
      .field("DanceDialog", &C::DanceDialog)
      .field("speedmeter", &C::speedmeter)
      .op("ExitCarClicked", &C::ExitCarClicked)
      .op("CarKinematicFalse", &C::CarKinematicFalse)
      .op("OkButtonclicked", &C::OkButtonclicked)
      .op("ShowDancingDialog", &C::ShowDancingDialog)
      .op("DanceDialogYesButtonClicked", &C::DanceDialogYesButtonClicked)
      .op("DanceDialogNoButtonClicked", &C::DanceDialogNoButtonClicked)
      .op("InvokeGameCompleteAfterDance", &C::InvokeGameCompleteAfterDance)
      .op("InvokeGameCompleteWithoutDance", &C::InvokeGameCompleteWithoutDance)
      .op("StartDance", &C::StartDance)
      .op("Gamecomplete", &C::Gamecomplete);
}

}  // namespace game
