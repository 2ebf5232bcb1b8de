// A scenario file is read and its steps checked as they run; whatever the file holds, the run
// ends with a line and an exit code, never a crash. What would only take long is left out or
// cut down (loading a scene, many frames, many seconds, a tiny frame time), so that each input
// stays quick: this is about reading the file, the scenes have tests of their own.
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

// Caps the steps that only cost time; true when the input is worth running at all.
bool Tame(engine::Json& doc) {
  if (!doc.is_array()) return true;
  if (doc.size() > 50) return false;
  engine::Json kept = engine::Json::array();
  for (auto& step : doc) {
    if (step.is_object() && step.contains("load")) continue;
    kept.push_back(std::move(step));
  }
  doc = std::move(kept);
  for (auto& step : doc) {
    if (!step.is_object() || step.size() != 1) continue;
    const std::string& key = step.begin().key();
    engine::Json& v = step.begin().value();
    if (key == "frames" && v.is_number_integer() && v.get<long long>() > 5) v = 5;
    if (key == "seconds" && v.is_number() && v.get<double>() > 0.2) v = 0.2;
    if (key == "dt" && v.is_number() && v.get<double>() < 0.005) v = 0.005;
  }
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
