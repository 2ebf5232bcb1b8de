#include "game/missions/ParkingboyScript.h"

#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "game/Lookup.h"
#include "game/cameras/VehicleCameraController.h"
#include "game/missions/ExitCarScript.h"
#include "game/missions/HotelParkingScript.h"

namespace game {

using engine::Log;
using engine::need;

// The component sits on the valet, yet the tag is tested on whatever enters his trigger, so the
// walking character's collider must carry "parkingboy".
void ParkingboyScript::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("parkingboy")) return;
  parkingboydialouge->SetActive(true);
  Log::Info("parking boy is here");
}

// The valet talks to the driver on foot: one who went back into the bus has left the
// conversation, and answering from the driver's seat would take the camera off the bus.
void ParkingboyScript::Update() {
  if (parkingboydialouge->activeSelf() && !myplayer->activeInHierarchy()) parkingboydialouge->SetActive(false);
}

void ParkingboyScript::parkingboyokbuttonclicked() {
  if (!myplayer->activeInHierarchy()) {
    Log::Info("valet dialog answered without the driver on foot; ignored");
    parkingboydialouge->SetActive(false);
    return;
  }
  parkingcharacters->SetActive(true);
  StartCoroutine(keychange());
  parkingcamera->SetActive(true);
  for (auto* o : {&parkingboydialouge, &fakeparkingboy, &myplayer, &parkingboypath, &arrow}) (*o)->SetActive(false);
  need(gameObject().GetComponent<engine::BoxCollider>(), "a BoxCollider on the valet " + gameObject().path())
      .setEnabled(false);
  auto& bay = need(FindObjectOfType<HotelParkingScript>(), "the entrance bay (HotelParkingScript)");
  need(bay.gameObject().GetComponent<engine::BoxCollider>(), "a BoxCollider on the bay " + bay.gameObject().path())
      .setEnabled(false);
  maincamerahandle->SetActive(false);
  Invoke("parkingboyscripthandler", 3);
}

// A coroutine, so the wait does not hold up the game: the click handler carries on while the first
// key is still showing.
engine::Routine ParkingboyScript::keychange() {
  businessmankey->SetActive(true);
  co_await engine::WaitForSeconds{1.2f};
  businessmankey->SetActive(false);
  valletboykey->SetActive(true);
}

// Undoes the scene's switches in turn: the scene camera and characters go, the main camera
// returns, and the playable valet appears. The original player object stays hidden.
void ParkingboyScript::parkingboyscripthandler() {
  parkingcamera->SetActive(false);
  maincamerahandle->SetActive(true);
  parkingcharacters->SetActive(false);
  parkingboyoriginal->SetActive(true);
  engine::Transform& pivot = parkingboycamerapivot->transform();
  withInstance<VehicleCameraController>("VehicleCameraController", "following the valet",
                                        [&pivot](VehicleCameraController& cam) { cam.target = &pivot; });
  finalparkingpath->SetActive(true);
  auto& exitCar = need(FindObjectOfType<ExitCarScript>(), "the level's ExitCarScript");
  // Both references must change together; otherwise ExitCarScript would still work with the hidden
  // player for one of them.
  exitCar.player = parkingboyoriginal.get();
  exitCar.playerCom = parkingboyoriginalcom.get();
}

void ParkingboyScript::describe(engine::Kind<ParkingboyScript>& k) {
  using C = ParkingboyScript;
  k.field("fakeparkingboy", &C::fakeparkingboy)
      .field("parkingboyoriginal", &C::parkingboyoriginal)
      .field("myplayer", &C::myplayer)
      .field("parkingboydialouge", &C::parkingboydialouge)
      .field("parkingboycamerapivot", &C::parkingboycamerapivot)
      .field("parkingboypath", &C::parkingboypath)
      .field("finalparkingpath", &C::finalparkingpath)
      .field("parkingboyoriginalcom", &C::parkingboyoriginalcom)
      .field("arrow", &C::arrow)
      .field("parkingcharacters", &C::parkingcharacters)
      .field("parkingcamera", &C::parkingcamera)
      .field("maincamerahandle", &C::maincamerahandle)
      .field("businessmankey", &C::businessmankey)
      .field("valletboykey", &C::valletboykey)
      .op("parkingboyokbuttonclicked", &C::parkingboyokbuttonclicked)
      .op("parkingboyscripthandler", &C::parkingboyscripthandler);
}

}  // namespace game
