#pragma once
// The hotel's entrance bay: the car parked here is frozen, and the player is sent on foot
// to the valet.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace engine {
class Rigidbody;
}

namespace game {

class HotelParkingScript : public engine::Component {
 public:
  engine::Ref<engine::Image> parkingimage;
  engine::Ref<engine::Rigidbody> car1, car2, car3, car4;
  engine::ObjectRef parkingimageobject;
  engine::ObjectRef exitcarbutton;
  engine::ObjectRef hotelparkingpath;
  engine::ObjectRef hotelparkingobjectivedialouge;
  engine::ObjectRef parkingboypath;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void Update() override;
  void PlayerParkingPostionTransform();
  void OKhotelparkingobjectivedialougeclicked();
  static void describe(engine::Kind<HotelParkingScript>& k);

 private:
  bool isparkingtrue = false;
  bool takenOver = false;
};

}  // namespace game
