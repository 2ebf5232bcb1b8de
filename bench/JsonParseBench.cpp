// The GamePlay scene's JSON (the scene and its large prefabs) parsed by the parser the
// loader uses and, where Debian's libsimdjson-dev is installed, by simdjson, to see what a
// faster parser would save of the scene's load time. Each parse also visits every value, as
// the loader does.
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Registry.h"

#ifdef BUSGAME_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace {

const std::vector<std::string>& sceneTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> v;
    for (const char* f : {"GamePlay.json", "prefabs/Town.json", "prefabs/ArcadeTracks.json", "prefabs/Traffic.json"}) {
      std::ifstream in(std::string(BUSGAME_SOURCE_SCENES) + "/" + f);
      std::ostringstream s;
      s << in.rdbuf();
      v.push_back(s.str());
    }
    return v;
  }();
  return texts;
}

std::size_t visit(const nlohmann::json& j) {
  std::size_t n = 1;
  if (j.is_structured())
    for (const auto& c : j) n += visit(c);
  return n;
}

void BM_SceneJsonNlohmann(benchmark::State& state) {
  std::size_t values = 0;
  for (auto _ : state) {
    values = 0;
    for (const std::string& t : sceneTexts()) values += visit(nlohmann::json::parse(t));
  }
  state.counters["values"] = static_cast<double>(values);
}
BENCHMARK(BM_SceneJsonNlohmann)->Unit(benchmark::kMillisecond);

// What the loader does: simdjson where the build has it, copied into nlohmann's documents.
void BM_SceneJsonLoaderParse(benchmark::State& state) {
  std::size_t values = 0;
  for (auto _ : state) {
    values = 0;
    for (const std::string& t : sceneTexts()) values += visit(engine::parseJsonText(t));
  }
  state.counters["values"] = static_cast<double>(values);
}
BENCHMARK(BM_SceneJsonLoaderParse)->Unit(benchmark::kMillisecond);

#ifdef BUSGAME_HAVE_SIMDJSON
std::size_t visit(simdjson::dom::element e) {
  std::size_t n = 1;
  if (e.is_array())
    for (simdjson::dom::element c : e.get_array()) n += visit(c);
  else if (e.is_object())
    for (auto field : e.get_object()) n += visit(field.value);
  return n;
}

void BM_SceneJsonSimdjson(benchmark::State& state) {
  simdjson::dom::parser parser;
  std::vector<simdjson::padded_string> padded;
  for (const std::string& t : sceneTexts()) padded.emplace_back(t);
  std::size_t values = 0;
  for (auto _ : state) {
    values = 0;
    for (const auto& p : padded) values += visit(parser.parse(p).value());
  }
  state.counters["values"] = static_cast<double>(values);
}
BENCHMARK(BM_SceneJsonSimdjson)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
