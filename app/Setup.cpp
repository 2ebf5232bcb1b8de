#include "app/Setup.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/Links.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/GameKinds.h"

namespace app {

namespace {

// Ours is a few hundred bytes; anything near this is not a configuration file.
constexpr long long kMaxConfigBytes = 1 << 20;

// Only a regular file of a sane size is read: a FIFO with no writer would hold the start for
// ever, and a device or a huge file would be read whole.
bool readableConfig(const std::string& path, bool named) {
  struct stat st {};
  const std::string where = "configuration '" + engine::excerpt(path, 300) + "'" + (named ? " (BUSGAME_CONFIG)" : "");
  if (stat(path.c_str(), &st) != 0) {
    // The project's own file may be left out of an install; a file the user named may not.
    if (named || errno != ENOENT)
      engine::Log::Warning(where + " cannot be read (" + std::strerror(errno) + "); using the built-in defaults");
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    engine::Log::Warning(where + " is not a regular file; using the built-in defaults");
    return false;
  }
  if (st.st_size > kMaxConfigBytes) {
    engine::Log::Warning(where + " is " + std::to_string(st.st_size) + " bytes, more than a configuration file's " +
                         std::to_string(kMaxConfigBytes) + "; using the built-in defaults");
    return false;
  }
  return true;
}

}  // namespace

std::string installedDataDir() {
  // An installed game keeps its data in <prefix>/share/busgame beside <prefix>/bin.
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path data = exe.parent_path().parent_path() / "share" / "busgame";
  return std::filesystem::is_regular_file(data / "scenes" / "build.json", ec) ? data.string() : std::string();
}

void loadConfig() {
  const std::string data = installedDataDir();
  const char* named = std::getenv("BUSGAME_CONFIG");
  const std::string builtIn =
      data.empty() ? std::string(BUSGAME_SOURCE_DIR "/config/game.json") : data + "/config/game.json";
  const std::string path = named && *named ? named : builtIn;
  if (readableConfig(path, named && *named)) engine::Config::instance().load(path);
  // The rate link is built from it; an id that is no package name is refused when opened.
  const std::string id = engine::Platform().packageId();
  if (!validPackageName(id))
    engine::Log::Warning("package id '" + engine::excerpt(id, 120) +
                         "' is not a package name (two or more parts split by dots, each a letter and then letters, "
                         "digits or _); the store links will not open");
}

bool setUp(engine::World& world, const Options& opts) {
  const std::string data = installedDataDir();
  loadConfig();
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
