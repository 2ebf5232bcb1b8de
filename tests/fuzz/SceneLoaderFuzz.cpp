// Scene files are edited by hand and shared between people: whatever a file holds, loading it
// either builds objects or throws the loader's one message, and leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "game/GameKinds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    engine::Log::setQuiet(true);
    game::registerAllKinds();
    return true;
  }();
  (void)ready;
  engine::World world;  // prefabs the input names come from the game's own scenes folder
  engine::SceneLoader loader(world);
  try {
    const auto roots = loader.loadSceneText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    world.discardDetached(roots);
  } catch (const engine::SceneError&) {
  }
  engine::Log::clear();
  return 0;
}
