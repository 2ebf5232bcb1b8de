#include "game/vehicle/PlayerControl.h"

#include "engine/Input.h"
#include "engine/Registry.h"
#include "kit/DemoCar.h"

namespace game {

void PlayerControl::Update() {
  auto& car = engine::need(gameObject().GetComponent<kit::DemoCar>(), "the demonstration car on " + gameObject().name);
  car.CarControl(input().GetAxis("Vertical"), input().GetAxis("Horizontal"));
}

void PlayerControl::describe(engine::Kind<PlayerControl>&) {}

}  // namespace game
