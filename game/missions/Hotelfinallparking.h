#pragma once
// The hotel car park's final bay: the parked car is frozen and the camera circles it until
// the level is complete.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace game {

class Hotelfinallparking : public engine::Component {
 public:
  engine::Ref<engine::Image> parkingimage;
  engine::ObjectRef car1, car2, car3, car4;
  engine::ObjectRef car1com, car2com, car3com, car4com;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void Update() override;
  void ShowgameComplete();
  // The bus stands parked and the level's end is scheduled.
  bool full() const { return scheduled; }
  static void describe(engine::Kind<Hotelfinallparking>& k);

 private:
  bool Isfinalparking = false;
  bool scheduled = false;
};

}  // namespace game
