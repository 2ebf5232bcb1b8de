#include "game/missions/PassengerEndPositionFinalPosition.h"

#include "engine/Registry.h"
#include "engine/physics/Collider.h"
#include "game/missions/FinalPositionScript.h"

namespace game {

void PassengerEndPositionFinalPosition::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag("passengers")) return;
  FinalPositionScript::PassengerCount += 1;
  other.gameObject().SetActive(false);
}

void PassengerEndPositionFinalPosition::describe(engine::Kind<PassengerEndPositionFinalPosition>&) {}

}  // namespace game
