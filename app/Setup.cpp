#include "app/Setup.h"

#include <cstdlib>

#include "engine/Platform.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "game/GameKinds.h"

namespace app {

bool setUp(engine::World& world, const Options& opts) {
  const char* cfg = std::getenv("BUSGAME_CONFIG");
  engine::Config::instance().load(cfg && *cfg ? cfg : BUSGAME_SOURCE_DIR "/config/game.json");
  game::registerAllKinds();
  world.own(engine::PhysicsWorld::attach(world));
  world.own(engine::NavWorld::attach(world));
  engine::Platform::parse(opts.platform, world.platform().platform);
  if (!opts.scenesDir.empty()) world.setScenesDir(opts.scenesDir);
  // Scenarios start from a fresh store in memory unless they name a file.
  const char* env = std::getenv("BUSGAME_STORE");
  const bool envStore = env && *env;
  if (!opts.store.empty())
    world.setStore(std::make_unique<engine::SettingsStore>(opts.store));
  else if (opts.scenario.empty() || envStore)
    world.setStore(std::make_unique<engine::SettingsStore>(engine::SettingsStore::DefaultPath()));
  return world.loadCatalogue();
}

}  // namespace app
