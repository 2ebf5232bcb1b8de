#pragma once
// The scene test context: a world of its own with the engine's kinds, a scene from an inline
// string or a small file in a scenes folder of its own, and frames at a fixed frame time and
// time scale. Game tests use it as they find it; register your own kinds before loading.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/World.h"

namespace enginetest {

class SceneContext {
 public:
  explicit SceneContext(double dt = 1.0 / 60.0, float timeScale = 1.0f);
  ~SceneContext();
  SceneContext(const SceneContext&) = delete;
  SceneContext& operator=(const SceneContext&) = delete;

  engine::World& world() { return world_; }
  double dt;  // the frame time of frames() and seconds()
  void setTimeScale(float s) { world_.time().timeScale = s; }

  // Builds an inline scene document and adds its objects to the world as the loaded scene's;
  // Awake and OnEnable run now, Start with the next frame. On refusal returns no roots and
  // error() holds the loader's message.
  std::vector<engine::SceneObject*> adopt(const std::string& json, const std::string& file = "inline.json");
  // Writes scenes/<name>.json, lists it in the catalogue, requests it and runs the frame in
  // which it starts, as a scenario's "load" step does. false when it did not become the scene.
  bool loadScene(const std::string& name, const std::string& json);
  // Writes a file under the context's scenes folder ("prefabs/Stop.json"); returns its path.
  std::filesystem::path write(const std::string& relative, const std::string& text);
  const std::filesystem::path& scenesDir() const { return dir_; }

  void frames(int n = 1);
  // Frames until `s` more seconds of real time have passed.
  void seconds(double s);

  // An object by path from its scene root, active or not; throws when there is none.
  engine::SceneObject& object(const std::string& path) const;
  template <class T>
  T& component(const std::string& path) const {
    if (T* t = object(path).GetComponent<T>()) return *t;
    throw std::runtime_error("no component of the asked type on \"" + path + "\"");
  }

  // Debug lines written since the context began or since clearLog().
  std::vector<engine::LogLine> log() const;
  std::vector<std::string> errors() const;
  bool logged(const std::string& part) const;
  void clearLog();
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path dir_;
  std::vector<std::string> catalogue_;
  std::size_t logFrom_;
  std::string error_;
  engine::World world_;
};

}  // namespace enginetest
