// What reading a scene costs: the game's own reader keeps track of where it is (to name a bad
// number or too deep a nesting) while it builds the document; nlohmann's parser beside it.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/Registry.h"

namespace {

std::string GamePlayText() {
  std::ifstream in(std::string(BUSGAME_SOURCE_SCENES) + "/GamePlay.json", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_ParseGamePlayScene(benchmark::State& state) {
  const std::string text = GamePlayText();
  for (auto _ : state) benchmark::DoNotOptimize(engine::parseJsonText(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseGamePlayScene)->Unit(benchmark::kMicrosecond);

void BM_ParseGamePlaySceneNlohmann(benchmark::State& state) {
  const std::string text = GamePlayText();
  for (auto _ : state) benchmark::DoNotOptimize(engine::Json::parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseGamePlaySceneNlohmann)->Unit(benchmark::kMicrosecond);

}  // namespace
