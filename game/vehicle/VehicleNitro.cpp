#include "game/vehicle/VehicleNitro.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/cameras/CameraShake.h"
#include "game/cameras/VehicleCameraController.h"
#include "game/progress/GameplayScript.h"

namespace game {

using engine::Log;

void VehicleNitro::Update() {
  // The gameplay controller places the bus during start-up; by the first frame step it stands
  // at the level's start, the one place a revive can go before any revive checkpoint.
  if (startRecorded_) return;
  startRecorded_ = true;
  startPosition_ = transform().position();
  startRotation_ = transform().rotation();
}

void VehicleNitro::OnTriggerEnter(engine::Collider& other) { TriggerEntered(other.gameObject()); }

void VehicleNitro::OnTriggerExit(engine::Collider& other) { TriggerExited(other.gameObject()); }

void VehicleNitro::TriggerEntered(engine::SceneObject& other) {
  // Tags compare exactly: the route gates ("checkpoint") and the stunt checkpoints
  // ("CheckPoint") are not reset points.
  if (other.CompareTag("Checkpoint") && !ischeckpointget) {
    Log::Info("yes I am  in");
    ischeckpointget = true;
    Lastcheckpoint = &other;
    other.transform().child(0).gameObject().SetActive(false);
  }
  if (other.CompareTag("nitro")) {
    nitrobar->setEnabled(true);
    if (nitroflame.get() != nullptr && !nitroflame->activeSelf()) nitroflame->SetActive(true);
    // The bar's caption, where the HUD gives it one, comes with it.
    if (engine::Transform* label = nitrobar->transform().find("Label")) label->gameObject().SetActive(true);
  }
  if (other.CompareTag("SmashCheckPoints")) {
    checkPointToRevive = &other;
    ischeckpointget = true;
    Lastcheckpoint = &other;
  }
  if (other.CompareTag("Hurdle") && !isSmashedWithHurdle) {
    isSmashedWithHurdle = true;
    Log::Info("Collding with Hurdle " + other.tag);
    cameraFollows(false);
    isDialogAlreadyShown = false;
    Invoke("RevivePanelActiveSmash", 1.5f);
  }
}

void VehicleNitro::TriggerExited(engine::SceneObject& other) {
  if (other.CompareTag("Checkpoint")) ischeckpointget = false;
}

void VehicleNitro::RevivePanelActiveSmash() {
  if (GameplayScript::isGameComplete || !isSmashedWithHurdle || isDialogAlreadyShown) return;
  isDialogAlreadyShown = true;
  world().time().timeScale = 0;
  cameraFollows(true);
  auto& gameplay = engine::need(FindObjectOfType<GameplayScript>(), "the gameplay controller (GameplayScript)");
  if (reviveCount <= 2) {
    gameplay.revivePanelDialog->SetActive(true);
  } else {
    // Every fourth smash costs a video.
    gameplay.WatchViderevivePanelDialog->SetActive(true);
    reviveCount = -1;
  }
}

void VehicleNitro::ReviveFromLastCheckPointSmash() {
  isSmashedWithHurdle = false;
  ++reviveCount;
  Log::Info("Revive Count " + std::to_string(reviveCount) + "Check Point " +
            (checkPointToRevive ? checkPointToRevive->name : std::string("none")));
  if (checkPointToRevive) {
    placeBus(checkPointToRevive->transform().position(), checkPointToRevive->transform().rotation());
  } else {
    // A track without a revive checkpoint before its first hurdle: start the bus over rather
    // than leave it stuck in the hurdle.
    Log::Info("no revive checkpoint passed yet; reviving at the level's start");
    placeBus(startPosition_, startRotation_);
  }
}

void VehicleNitro::Resetcar() {
  if (isSmashedWithHurdle) return;
  // A bus the level holds still (snapped into a stop while a passenger walks to its door,
  // left for a walk, past the finish) stays where the level put it: moved, it would leave
  // the passenger walking to an empty bay.
  if (const auto* body = gameObject().GetComponent<engine::Rigidbody>(); body && body->isKinematic) {
    Log::Info("the bus is held still by the level; reset skipped");
    return;
  }
  if (Lastcheckpoint) {
    placeBus(Lastcheckpoint->transform().position(), Lastcheckpoint->transform().rotation());
  } else if (startRecorded_) {
    // A reset that did nothing would look broken: before the first checkpoint the bus goes
    // back to where the level started it, as a revive does.
    Log::Info("no checkpoint passed yet; resetting at the level's start");
    placeBus(startPosition_, startRotation_);
  }
}

void VehicleNitro::placeBus(const engine::Vec3& position, const engine::Quat& rotation) {
  transform().setPosition(position);
  // Only the heading is taken: a bus that lay on its side stands on its wheels again.
  const engine::Vec3 ahead = rotation * engine::Vec3(0, 0, 1);
  const float yaw = std::atan2(ahead.x, ahead.z) * engine::math::kRad2Deg;
  transform().setEulerAngles({0, std::isfinite(yaw) ? yaw : 0.0f, 0});
  if (auto* body = gameObject().GetComponent<engine::Rigidbody>()) {
    body->velocity = {0, 0, 0};
    body->angularVelocity = {0, 0, 0};
  }
  // The view starts behind the bus, not wherever the chase camera was swinging from.
  if (engine::SceneObject* camera = FindWithTag("MainCamera"))
    if (auto* chase = camera->GetComponent<VehicleCameraController>(); chase && chase->target.get() == &transform())
      chase->SnapBehind();
}

void VehicleNitro::cameraFollows(bool follow) {
  engine::SceneObject* camera = FindWithTag("MainCamera");
  if (camera == nullptr) {
    Log::Info("no main camera; the smash leaves the view alone");
    return;
  }
  if (auto* chase = camera->GetComponent<VehicleCameraController>()) chase->setEnabled(follow);
  if (auto* shake = camera->GetComponent<CameraShake>()) shake->setEnabled(!follow);
}

void VehicleNitro::EnterTrigger(const std::string& path) {
  TriggerEntered(engine::need(world().findPath(path), "an object at \"" + path + "\""));
}

void VehicleNitro::ExitTrigger(const std::string& path) {
  TriggerExited(engine::need(world().findPath(path), "an object at \"" + path + "\""));
}

void VehicleNitro::describe(engine::Kind<VehicleNitro>& k) {
  using V = VehicleNitro;
  k.field("nitrobar", &V::nitrobar)
      .field("nitroflame", &V::nitroflame)
      .state("ischeckpointget", &V::ischeckpointget)
      .state("checkPointToRevive", &V::checkPointToRevive)
      .state("isSmashedWithHurdle", &V::isSmashedWithHurdle)
      .state("reviveCount", &V::reviveCount)
      .state("Lastcheckpoint", &V::Lastcheckpoint)
      .state("isDialogAlreadyShown", &V::isDialogAlreadyShown)
      .op("Resetcar", &V::Resetcar)
      .op("ReviveFromLastCheckPointSmash", &V::ReviveFromLastCheckPointSmash)
      .op("RevivePanelActiveSmash", &V::RevivePanelActiveSmash)
      .op("EnterTrigger", &V::EnterTrigger)
      .op("ExitTrigger", &V::ExitTrigger);
}

}  // namespace game
