#pragma once
// Everything the game needs before its first frame, shared by the executable and tests.
#include <memory>
#include <string>

#include "app/Options.h"

namespace engine {
class World;
}

namespace app {

// <prefix>/share/busgame when this executable is an installed one (it holds scenes/build.json),
// else empty: the game then reads the source tree it was built from.
std::string installedDataDir();

// Loads the configuration, registers every kind, points the world at the scenes and the
// store, and reads the catalogue. False (with an error line) when the game cannot start.
bool setUp(engine::World& world, const Options& opts);

// Reads the configuration file ($BUSGAME_CONFIG, else the project's own) when it is a regular
// file of a sane size, with a warning when it is not; warns when the package id is no package
// name. Part of setUp.
void loadConfig();

}  // namespace app
