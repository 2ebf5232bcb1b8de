#pragma once
// Draws the 3D scene as the active camera sees it: the sky gradient, the meshes (opaque
// first, then the transparent ones from the back to the front), the fog and the lens flares.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "frontend/PersonFigure.h"

namespace engine {
class World;
class LensFlare;
}  // namespace engine

namespace frontend {

struct MeshPart;
class StaticMeshRenderer;

class SceneRenderer {
 public:
  // Needs a current OpenGL 3.3 context.
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Into the bound framebuffer, `width` x `height` pixels.
  void draw(const engine::World& world, int width, int height);

  struct Stats {
    int meshes = 0;
    int drawCalls = 0;
    bool camera = false;
  };
  const Stats& stats() const { return stats_; }

 private:
  struct GpuMesh;
  struct Flare;
  void drawFlares(const engine::World& world, const engine::Mat4& viewProj, const engine::Vec3& camPos,
                  const engine::Vec3& sunDir, float farClip, int width, int height);

  unsigned meshProgram_ = 0, skyProgram_ = 0, flareProgram_ = 0;
  unsigned emptyVao_ = 0;
  std::map<std::string, std::unique_ptr<GpuMesh>> meshes_;
  std::map<const engine::LensFlare*, std::unique_ptr<Flare>> flares_;
  std::unique_ptr<StaticMeshRenderer> statics_;
  Stats stats_;
  PersonGait gait_;
};

// A linked shader program from two sources; throws std::runtime_error with the compiler's log.
unsigned buildProgram(const char* vertexSource, const char* fragmentSource, const char* what);

}  // namespace frontend
