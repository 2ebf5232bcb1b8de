#pragma once
// Builds scene objects from scene and prefab files. Nothing of a file that fails to load
// reaches the world: the error names the file, the JSON path and what was expected.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Registry.h"

namespace engine {

class World;
class SceneObject;

struct SceneError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SceneLoader {
 public:
  explicit SceneLoader(World& world) : world_(world) {}
  // Root objects of scenes/<name>.json, built but not yet adopted by the world. Like a
  // prefab, the file must lie inside the scenes folder, links followed.
  std::vector<SceneObject*> loadScene(const std::string& name);
  // Builds from an in-memory document; `file` names it in messages.
  std::vector<SceneObject*> loadSceneText(const std::string& text, const std::string& file);
  // The root object of a prefab file, relative to the scenes folder.
  SceneObject* loadPrefab(const std::string& relativePath);
  // A path inside the scenes folder, or a SceneError when it would leave it.
  std::string insideScenes(const std::string& relativePath) const;

 private:
  struct Ctx;
  Json readFile(const std::string& path) const;
  // Replaces each prefab reference below `obj` by the prefab's objects, in place.
  // `depth` counts prefabs inside prefabs, `level` objects inside objects.
  void expandPrefabs(Json& obj, const std::string& file, const std::string& where, int depth, int level) const;
  SceneObject* build(const Json& obj, Transform* parent, Ctx& ctx, const std::string& where);
  std::vector<SceneObject*> buildAll(Json doc, const std::string& file, bool prefab);
  void buildInto(Json& doc, Ctx& ctx);

  World& world_;
};

}  // namespace engine
