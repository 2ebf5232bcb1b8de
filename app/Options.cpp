#include "app/Options.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Platform.h"

namespace app {

namespace {
// Digits only, optionally after a minus: strtol alone would also take " 1", "+1" and "1e3"'s
// first digit for a number.
bool wholeNumber(const std::string& s, long long& out) {
  const std::size_t from = !s.empty() && s[0] == '-' ? 1 : 0;
  if (s.size() == from || s.size() > 18) return false;
  for (std::size_t i = from; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  out = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}
}  // namespace

std::string usage() {
  return "usage: busgame [options]\n"
         "  --headless              run without a window\n"
         "  --scenario FILE         run a scenario file headless and print its checks\n"
         "  --scene NAME            start in the named scene instead of the splash\n"
         "  --platform P            android, ios, linux (default) or editor\n"
         "  --store FILE            the settings database (default: the user's data folder)\n"
         "  --scenes DIR            the folder of scene files\n"
         "  --windowed WxH          window size (default 1280x720)\n"
         "  --fullscreen            start fullscreen\n"
         "  --screenshot FILE       render --frames N frames and write the last one as PNG\n"
         "  --frames N              number of frames to run, then quit\n"
         "  --verbose               print the game's information lines\n"
         "  --autopilot MODE LEVEL  play that level with the player's controls, to its end\n"
         "                          (exit status 0 when won); headless unless --window\n"
         "  --window                with --autopilot: play it in a window\n"
         "  --render-scale S        draw the 3D scene at S (0.25-1) of the pixels, or auto\n"
         "  --frame-log FILE        write a line per frame: time, CPU of each thread, peak memory\n"
         "  --help                  this text\n";
}

bool parseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = std::string(a) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--window") {
      o.window = true;
    } else if (a == "--autopilot") {
      std::string m, l;
      if (!value(m) || !value(l)) {
        error = "--autopilot needs a mode (1-3) and a level";
        return false;
      }
      long long mode = 0, level = 0;
      const bool modeOk = wholeNumber(m, mode) && mode >= 1 && mode <= 3;
      const bool levelOk = wholeNumber(l, level) && level >= 1 && level <= (mode == 3 ? 20 : 5);
      if (!modeOk || !levelOk) {
        error = "--autopilot needs a mode 1-3 and a level 1-5 (1-20 in mode 3), not \"" + m + " " + l + "\"";
        return false;
      }
      o.autopilotMode = static_cast<int>(mode);
      o.autopilotLevel = static_cast<int>(level);
    } else if (a == "--render-scale") {
      if (!value(v)) return false;
      char* end = nullptr;
      const float scale = v == "auto" ? 0.0f : std::strtof(v.c_str(), &end);
      if (v != "auto" && (end == v.c_str() || *end != '\0' || !(scale >= 0.25f && scale <= 1.0f))) {
        error = "--render-scale needs a share from 0.25 to 1 or \"auto\", not \"" + v + "\"";
        return false;
      }
      o.renderScale = scale;
    } else if (a == "--frame-log") {
      if (!value(o.frameLog)) return false;
    } else if (a == "--scenario") {
      if (!value(o.scenario)) return false;
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else if (a == "--store") {
      if (!value(o.store)) return false;
    } else if (a == "--scenes") {
      if (!value(o.scenesDir)) return false;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (a == "--platform") {
      if (!value(o.platform)) return false;
      engine::RuntimePlatform p{};
      if (!engine::Platform::parse(o.platform, p)) {
        error = "--platform must be android, ios, linux or editor, not \"" + o.platform + "\"";
        return false;
      }
    } else if (a == "--frames") {
      if (!value(v)) return false;
      long long n = 0;
      if (!wholeNumber(v, n) || n <= 0 || n > 10000000) {
        error = "--frames needs a positive whole number, not \"" + v + "\"";
        return false;
      }
      o.frames = static_cast<int>(n);
    } else if (a == "--windowed") {
      if (!value(v)) return false;
      int w = 0, h = 0;
      char extra = 0;
      if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 64 || h < 64 || w > 16384 || h > 16384) {
        error = "--windowed needs WIDTHxHEIGHT such as 1280x720, not \"" + v + "\"";
        return false;
      }
      o.width = w;
      o.height = h;
    } else {
      error = "unknown option \"" + std::string(a) + "\"";
      return false;
    }
  }
  // Options that cannot work together say so, instead of one of them being dropped.
  if (!o.scenario.empty() && o.autopilotMode > 0) {
    error = "--scenario and --autopilot each run the game their own way; give one of them";
    return false;
  }
  if (o.window && o.autopilotMode == 0) {
    error = "--window only goes with --autopilot MODE LEVEL (the game itself opens a window unless --headless)";
    return false;
  }
  if (!o.scenario.empty()) o.headless = true;
  return true;
}

bool checkEnvironment(std::string& error) {
  if (const char* seed = std::getenv("BUSGAME_SEED"); seed && *seed) {
    long long n = -1;
    if (!wholeNumber(seed, n) || n < 0 || n > 4294967295LL) {
      error =
          "BUSGAME_SEED must be a whole number from 0 to 4294967295, not \"" + std::string(seed).substr(0, 60) + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace app
