// A scenario played end to end on the game's own scenes: loads, presses, moves, calls and
// checks together, so that what a step does to a running level is fuzzed, not only how the
// file is read. Whatever the input, the run ends with a line and an exit code. Each input
// may run a few hundred frames in all (a long level would make the fuzzer crawl); steps that
// would never end are refused before they run and are fuzzed without a budget by
// fuzz_scenario.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/Options.h"
#include "app/Scenario.h"
#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "sdk/AdNetwork.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Log::setQuiet(true);
  if (size > 16384) return 0;
  engine::World world;
  app::Options opts;
  opts.scenario = "fuzz";  // a fresh store in memory
  if (!app::setUp(world, opts)) return 0;
  std::ostringstream out;
  app::ScenarioRunner runner(world, out);
  runner.adShown = sdk::isShown;
  runner.frameBudget = 600;
  const int code = runner.runText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
  if (code != 0 && code != 1) __builtin_trap();
  engine::Log::clear();
  return 0;
}
