#include "game/scenery/SceneryKinds.h"

#include "engine/Registry.h"
#include "game/scenery/Animation.h"
#include "game/scenery/Confetti.h"
#include "game/scenery/FlameAnimation.h"
#include "game/scenery/LensFlayerHandlerScript.h"
#include "game/scenery/PlanUpdownRightLeft.h"
#include "game/scenery/StopAnimation.h"
#include "game/scenery/View.h"
#include "game/scenery/gui.h"
#include "game/scenery/wind_rot.h"

namespace game {

void registerSceneryKinds(engine::Registry& r) {
  r.add<Animation>("ObstacleAnimation");
  r.add<PlanUpdownRightLeft>("PlanUpdownRightLeft");
  r.add<wind_rot>("wind_rot");
  r.add<View>("View");
  r.add<lookAt>("lookAt");
  r.add<LensFlayerHandlerScript>("LensFlayerHandlerScript");
  r.add<FlameAnimation>("FlameAnimation");
  r.add<Confetti>("Confetti");
  r.add<StopAnimation>("StopAnimation");
  r.add<testanimator>("testanimator");
  r.add<gui>("gui");
  r.add<TestScript>("TestScript");
}

}  // namespace game
