#include "game/menus/EnvironmentHandler.h"

#include "engine/Registry.h"
#include "engine/World.h"
#include "game/menus/GameConstants.h"

namespace game {

void EnvironmentHandler::EnvironmentButtonClicked(int index) {
  GameConstants::enviormentNo = index;
  world().LoadScene("BusSelection");
}

void EnvironmentHandler::BackButtonClicked() { world().LoadScene("MainMenu"); }

void EnvironmentHandler::describe(engine::Kind<EnvironmentHandler>& k) {
  k.op("EnvironmentButtonClicked", &EnvironmentHandler::EnvironmentButtonClicked)
      .op("BackButtonClicked", &EnvironmentHandler::BackButtonClicked);
}

}  // namespace game
