#include "tests/engine/SceneContextFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "engine/EngineKinds.h"
#include "engine/Registry.h"
#include "engine/SceneLoader.h"

namespace enginetest {

namespace fs = std::filesystem;

namespace {
int g_quietDepth = 0;  // contexts can nest (a test's own inside a fixture's)

fs::path makeTempDir() {
  std::string tmpl = (fs::temp_directory_path() / "scenecontext-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot make a temporary scenes folder");
  return tmpl;
}
}  // namespace

SceneContext::SceneContext(double frameTime, float timeScale)
    : dt(frameTime), dir_(makeTempDir()), logFrom_(engine::Log::written()) {
  engine::registerEngineKinds();
  // Expected error lines would bury a real failure's output; they are printed on failure.
  if (g_quietDepth++ == 0) engine::Log::setQuiet(true);
  world_.setScenesDir(dir_.string());
  world_.time().timeScale = timeScale;
}

SceneContext::~SceneContext() {
  if (::testing::Test::HasFailure())
    for (const auto& l : log()) std::fprintf(stderr, "  log: %s\n", l.text.c_str());
  if (--g_quietDepth == 0) engine::Log::setQuiet(false);
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::vector<engine::SceneObject*> SceneContext::adopt(const std::string& json, const std::string& file) {
  error_.clear();
  engine::SceneLoader loader(world_);
  std::vector<engine::SceneObject*> roots;
  try {
    roots = loader.loadSceneText(json, file);
  } catch (const engine::SceneError& e) {
    error_ = e.what();
    return {};
  }
  world_.adopt(roots);
  return roots;
}

fs::path SceneContext::write(const std::string& relative, const std::string& text) {
  const fs::path p = dir_ / relative;
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
  return p;
}

bool SceneContext::loadScene(const std::string& name, const std::string& json) {
  write(name + ".json", json);
  if (std::find(catalogue_.begin(), catalogue_.end(), name) == catalogue_.end()) catalogue_.push_back(name);
  engine::Json list = catalogue_;
  write("build.json", engine::Json{{"scenes", list}}.dump());
  if (!world_.loadCatalogue() || !world_.LoadScene(name)) return false;
  world_.frame(dt);
  error_ = world_.lastSceneError();
  return error_.empty() && world_.sceneName() == name;
}

void SceneContext::frames(int n) {
  for (int i = 0; i < n; ++i) world_.frame(dt);
}

void SceneContext::seconds(double s) {
  const double until = world_.time().unscaledTime + s;
  while (world_.time().unscaledTime + 1e-9 < until) world_.frame(dt);
}

engine::SceneObject& SceneContext::object(const std::string& path) const {
  if (engine::SceneObject* o = world_.findPath(path)) return *o;
  throw std::runtime_error("no object at \"" + path + "\"");
}

std::vector<engine::LogLine> SceneContext::log() const { return engine::Log::since(logFrom_); }

std::vector<std::string> SceneContext::errors() const {
  std::vector<std::string> out;
  for (const auto& l : log())
    if (l.level == engine::LogLevel::Error) out.push_back(l.text);
  return out;
}

bool SceneContext::logged(const std::string& part) const {
  for (const auto& l : log())
    if (l.text.find(part) != std::string::npos) return true;
  return false;
}

void SceneContext::clearLog() { logFrom_ = engine::Log::written(); }

}  // namespace enginetest
