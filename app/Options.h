#pragma once
// Command-line options of build/busgame.
#include <string>

namespace app {

struct Options {
  bool headless = false;
  bool help = false;
  std::string scenario;  // --scenario FILE
  std::string scene;     // --scene NAME: start there instead of the splash
  std::string platform = "linux";
  std::string store;       // --store FILE
  std::string scenesDir;   // --scenes DIR
  std::string screenshot;  // --screenshot FILE
  int frames = 0;          // --frames N
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool verbose = false;   // --verbose: information lines to stdout
  int autopilotMode = 0;  // --autopilot MODE LEVEL: play that level by itself
  int autopilotLevel = 0;
  bool window = false;  // --window: the autopilot plays in a window
};

// False with `error` set when an argument is unknown or malformed.
bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error);
std::string usage();

}  // namespace app
