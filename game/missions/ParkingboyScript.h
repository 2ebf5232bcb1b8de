#pragma once
// The valet: meeting him shows his dialog; its OK plays the key hand-over and gives the
// player the valet to walk back to the car.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/Routine.h"

namespace game {

class ParkingboyScript : public engine::Component {
 public:
  engine::ObjectRef fakeparkingboy;
  engine::ObjectRef parkingboyoriginal;
  engine::ObjectRef myplayer;
  engine::ObjectRef parkingboydialouge;
  engine::ObjectRef parkingboycamerapivot;
  engine::ObjectRef parkingboypath;
  engine::ObjectRef finalparkingpath;
  engine::ObjectRef parkingboyoriginalcom;
  engine::ObjectRef arrow;
  engine::ObjectRef parkingcharacters;
  engine::ObjectRef parkingcamera;
  engine::ObjectRef maincamerahandle;
  engine::ObjectRef businessmankey;
  engine::ObjectRef valletboykey;

  void OnTriggerEnter(engine::Collider& other) override;
  void Update() override;
  void parkingboyokbuttonclicked();
  void parkingboyscripthandler();
  static void describe(engine::Kind<ParkingboyScript>& k);

 private:
  engine::Routine keychange();
};

}  // namespace game
