// A scenario file is read and its steps checked as they run; whatever the file holds, the run
// ends with a line and an exit code, never a crash or a hang. Loading a scene is left out (the
// scenes have fuzzing and tests of their own) and long files are skipped; the frame counts,
// seconds and frame times are left as the input has them, since a step that never ends is one
// of the faults to find.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/Options.h"
#include "app/Scenario.h"
#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/World.h"

namespace {

// Drops the scene loads; true when the input is worth running at all. Twenty steps of the
// most frames a step may run stay within the fuzzer's time limit for one input.
bool Tame(engine::Json& doc) {
  if (!doc.is_array()) return true;
  if (doc.size() > 20) return false;
  engine::Json kept = engine::Json::array();
  for (auto& step : doc) {
    if (step.is_object() && step.contains("load")) continue;
    kept.push_back(std::move(step));
  }
  doc = std::move(kept);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Log::setQuiet(true);
  engine::Json doc;
  try {
    doc = engine::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const engine::JsonTextError&) {
    // The runner reports it; run it too, the text as it is.
  }
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!doc.is_null()) {
    if (!Tame(doc)) return 0;
    text = doc.dump();
  }
  engine::World world;
  app::Options opts;
  opts.scenario = "fuzz";  // a fresh store in memory
  if (!app::setUp(world, opts)) return 0;
  std::ostringstream out;
  app::ScenarioRunner runner(world, out);
  const int code = runner.runText(text, "fuzz.json");
  if (code != 0 && code != 1) __builtin_trap();
  engine::Log::clear();
  return 0;
}
