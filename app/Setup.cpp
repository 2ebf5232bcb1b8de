#include "app/Setup.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/nav/NavWorld.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/GameKinds.h"

namespace app {

std::string installedDataDir() {
  // An installed game keeps its data in <prefix>/share/busgame beside <prefix>/bin.
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path data = exe.parent_path().parent_path() / "share" / "busgame";
  return std::filesystem::is_regular_file(data / "scenes" / "build.json", ec) ? data.string() : std::string();
}

bool setUp(engine::World& world, const Options& opts) {
  const std::string data = installedDataDir();
  const char* cfg = std::getenv("BUSGAME_CONFIG");
  const std::string config =
      data.empty() ? std::string(BUSGAME_SOURCE_DIR "/config/game.json") : data + "/config/game.json";
  engine::Config::instance().load(cfg && *cfg ? cfg : config.c_str());
  game::registerAllKinds();
  world.own(engine::PhysicsWorld::attach(world));
  world.own(engine::NavWorld::attach(world));
  engine::Platform::parse(opts.platform, world.platform().platform);
  if (!opts.scenesDir.empty())
    world.setScenesDir(opts.scenesDir);
  else if (!data.empty())
    world.setScenesDir(data + "/scenes");
  engine::Log::Info("scenes from " + world.scenesDir());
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
