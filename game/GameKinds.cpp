#include "game/GameKinds.h"

#include "engine/EngineKinds.h"
#include "kit/KitKinds.h"
#include "sdk/SdkKinds.h"

namespace game {

void registerAllKinds() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::registerEngineKinds();
  kit::registerKitKinds();
  sdk::registerSdkKinds();
}

}  // namespace game
