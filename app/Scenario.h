#pragma once
// Drives the game without a screen from a scenario file and checks what it sees.
#include <functional>
#include <ostream>
#include <string>

#include "engine/Registry.h"

namespace engine {
class World;
class SceneObject;
class Component;
}  // namespace engine

namespace app {

class ScenarioRunner {
 public:
  ScenarioRunner(engine::World& world, std::ostream& out) : world_(world), out_(out) {}
  // Runs the file; prints one line per check and "N passed, N failed". Returns the exit code.
  int runFile(const std::string& file);
  int runText(const std::string& text, const std::string& name);

  // Frames a whole run may take, 0 for no limit: a fuzzer's bound on the time one input costs.
  // Past it the run ends as a malformed file does, naming the step.
  long long frameBudget = 0;

  // Which ad kinds are on screen; the ad layer installs it.
  std::function<bool(const std::string& kind)> adShown;

  // Name resolution shared with tests: objects, components and fields by scenario paths.
  engine::SceneObject* object(const std::string& path) const;
  engine::Component* component(const std::string& path) const;
  // The JSON value of "Path:Kind.field[.sub][[i]]" or of a process-wide flag "Class.flag".
  engine::Json value(const std::string& path) const;
  void setValue(const std::string& path, const engine::Json& v) const;

 private:
  struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  struct Steps;  // the step kinds, one function each
  void step(const engine::Json& s, std::size_t index);
  void expect(const engine::Json& checks, std::size_t index);
  void check(bool ok, std::size_t index, const std::string& what, const std::string& detail);
  void runFrames(long long n);
  void frame();
  engine::SceneObject* fieldObject(engine::Component& c, const std::string& member) const;

  engine::World& world_;
  std::ostream& out_;
  double dt_ = 1.0 / 60.0;
  int passed_ = 0;
  int failed_ = 0;
  std::size_t logMark_ = 0;
  long long framesRun_ = 0;
};

}  // namespace app
