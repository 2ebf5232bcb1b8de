#pragma once
// Draws the scene's StaticMesh components (the town's roads, buildings, hills): each one is
// uploaded once as flat-shaded triangles with a colour and a surface pattern per corner,
// then drawn in one call when its bounds are in view.
#include <map>
#include <memory>

#include "engine/Math.h"

namespace engine {
class World;
class StaticMesh;
}  // namespace engine

namespace frontend {

// What the scene's other meshes are lit with, so that both kinds look alike.
struct Lighting {
  engine::Mat4 viewProj{1};
  engine::Vec3 camPos{0, 0, 0};
  engine::Vec3 sunDir{0, -1, 0};
  engine::Vec3 sunColor{1, 1, 1};
  engine::Vec3 skyTop{0, 0, 1};
  engine::Vec3 skyBottom{1, 1, 1};
  float ambient = 0.45f;
  engine::Vec3 fogColor{1, 1, 1};
  float fogDensity = 0;
};

class StaticMeshRenderer {
 public:
  StaticMeshRenderer();  // needs a current OpenGL 3.3 context
  ~StaticMeshRenderer();
  StaticMeshRenderer(const StaticMeshRenderer&) = delete;
  StaticMeshRenderer& operator=(const StaticMeshRenderer&) = delete;

  struct Stats {
    int drawn = 0;
    int culled = 0;
    int triangles = 0;
  };
  // Opaque, depth-tested, back faces culled; returns what it did this frame.
  Stats draw(const engine::World& world, const Lighting& light);

 private:
  struct Gpu;
  unsigned program_ = 0;
  std::map<const engine::StaticMesh*, std::unique_ptr<Gpu>> meshes_;
};

}  // namespace frontend
