#pragma once
// Leaving the bus on foot, and the traffic-fine ending: fine confirmed, the dance dialog,
// the dance, level complete. It also holds the joystick and the driving-view objects that
// the other on-foot components switch.
#include <string>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace engine {
class Rigidbody;
}

namespace game {

class ExitCarScript : public engine::Component {
 public:
  // The child of PlayerAnimator that carries the figure's body and keeps dancing when the
  // figure is hidden.
  static constexpr const char* kDancerBody = "Body";

  engine::TransformRef playerPos1, playerPos2, playerPos3, playerPos4;
  engine::ObjectRef player;
  engine::ObjectRef joystick;
  engine::Ref<engine::Rigidbody> carKinematic1, carKinematic2, carKinematic3, carKinematic4;
  engine::ObjectRef playerCom;
  engine::ObjectRef exitCarButton;
  engine::ObjectRef PlayerAnimator;
  std::string DancerAnimator;
  engine::ObjectRef FakePoliceMan;
  engine::ObjectRef MyJoystick;
  engine::Ref<engine::AudioSource> GPsound;
  engine::Ref<engine::AudioSource> Dancesound;
  engine::ObjectRef DanceDialog;
  engine::ObjectRef speedmeter;

  void Update() override;
  void ExitCarClicked();
  void CarKinematicFalse();
  void OkButtonclicked();
  void DanceDialogYesButtonClicked();
  void DanceDialogNoButtonClicked();
  void InvokeGameCompleteAfterDance();
  void InvokeGameCompleteWithoutDance();
  void Gamecomplete();
  static void describe(engine::Kind<ExitCarScript>& k);

 private:
  void ShowDancingDialog();
  void StartDance();
  void setKinematic(bool on);
};

// The player is on foot: the level's walker (the driver, or the valet who took over) is out.
bool walkerOnFoot();

// Nothing on foot or at the door is offered now: the level's end is decided or scheduled
// (a full final bay, the fine paid), or a dialog or the hand-over holds the walker.
bool onFootLocked();

// Stops the level clock and the time-trial clock of the running level: the win is decided,
// the dialog follows a few seconds later.
void stopLevelClocks();

}  // namespace game
