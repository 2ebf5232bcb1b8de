#include "game/missions/PassengerEndPosition.h"

#include "engine/Registry.h"
#include "engine/physics/Collider.h"
#include "game/missions/ParkingPositionScript.h"

namespace game {

void PassengerEndPosition::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("passengers")) return;
  ParkingPositionScript::PassengerCount += 1;
  other.gameObject().SetActive(false);
}

void PassengerEndPosition::describe(engine::Kind<PassengerEndPosition>&) {}

}  // namespace game
