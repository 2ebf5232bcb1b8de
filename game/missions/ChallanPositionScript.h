#pragma once
// The traffic-fine post: the walker reaching it stops the joystick and shows the fine
// dialog; the dialog's confirmation clears it and releases a passenger.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class ChallanPositionScript : public engine::Component {
 public:
  engine::ObjectRef challanobjectivetext;
  engine::ObjectRef challandialouge;
  engine::ObjectRef passengercharacter;
  engine::ObjectRef parkingpath;

  void OnTriggerEnter(engine::Collider& other) override;
  void DialougeBoxFalse();
  static void describe(engine::Kind<ChallanPositionScript>& k);
  bool paid() const { return confirmed; }

 private:
  bool confirmed = false;  // the fine is paid: the post has nothing more to say
};

}  // namespace game
