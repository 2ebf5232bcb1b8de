#pragma once
// Hurdle smashes, revives and the nitro bar of the driven bus. It remembers the last
// checkpoint passed (where the HUD's reset control puts the bus back) and the last revive
// checkpoint (where a smashed bus starts again).
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace game {

class VehicleNitro : public engine::Component {
 public:
  engine::Ref<engine::Image> nitrobar;
  engine::ObjectRef nitroflame;  // optional: the HUD's flame, flickering once the nitro burns

  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  // The bus entered or left another object's trigger volume.
  void TriggerEntered(engine::SceneObject& other);
  void TriggerExited(engine::SceneObject& other);

  // The HUD's reset control, through the input adapter.
  void Resetcar();
  // Puts the bus back at its last revive checkpoint.
  void ReviveFromLastCheckPointSmash();
  // Delayed 1.5 s after a smash: freezes the game and offers a revive.
  void RevivePanelActiveSmash();
  static void describe(engine::Kind<VehicleNitro>& k);

 private:
  // Scenarios stand in for a contact by the other object's path.
  void EnterTrigger(const std::string& path);
  void ExitTrigger(const std::string& path);
  void placeBus(const engine::Vec3& position, const engine::Quat& rotation);
  void cameraFollows(bool follow);

  bool ischeckpointget = false;
  engine::ObjectRef checkPointToRevive;
  bool isSmashedWithHurdle = false;
  int reviveCount = 0;
  engine::ObjectRef Lastcheckpoint;
  bool isDialogAlreadyShown = false;

  bool startRecorded_ = false;
  engine::Vec3 startPosition_{0, 0, 0};
  engine::Quat startRotation_{1, 0, 0, 0};
};

}  // namespace game
