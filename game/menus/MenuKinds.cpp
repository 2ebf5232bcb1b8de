#include "game/menus/MenuKinds.h"

#include "engine/Registry.h"
#include "game/menus/GameConstants.h"
#include "game/menus/SplashLoading.h"

namespace game {

void registerMenuKinds(engine::Registry& r) {
  r.add<GameConstants>("GameConstants");
  r.add<SplashLoading>("SplashLoading");
  r.add<FadeInOut>("FadeInOut");
  r.add<ReviveLoading>("ReviveLoading");
  r.addStatic("GameConstants.enviormentNo", &GameConstants::enviormentNo);
}

}  // namespace game
