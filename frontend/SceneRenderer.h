#pragma once
// Draws the 3D scene as the active camera sees it: the sky gradient, the meshes (opaque
// first, then the transparent ones from the back to the front), the fog and the lens flares.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Looks.h"
#include "engine/Math.h"
#include "frontend/Lighting.h"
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
    int culled = 0;  // blocks of static scenery out of view or lost in the fog
    int staticTriangles = 0;
    int staticTooSmall = 0;  // far triangles left out as smaller than a pixel
    int staticBlocks = 0;    // pieces of static scenery drawn
    int staticHidden = 0;    // blocks in view hidden behind nearer walls
    int hiddenMeshes = 0;    // moving meshes in view hidden behind those walls
    bool camera = false;
  };
  const Stats& stats() const { return stats_; }
  // Whether scenery blocks behind the nearest walls are left out (on unless turned off).
  void setHideBehindWalls(bool on);

 private:
  struct GpuMesh;
  struct Flare;
  // What this frame is seen from and lit by.
  struct View {
    Lighting light;
    const engine::Sky* sky = nullptr;  // the scene's, or the defaults
    engine::Quat camRot{1, 0, 0, 0};
    float fov = 1, aspect = 1, farClip = 1000, fogLimit = 0;
    float pixelSpread = 0;  // one pixel's height over its distance from the camera
    engine::Vec4 planes[6];
  };
  // One part of one mesh renderer, ready to submit.
  struct Item {
    const GpuMesh* mesh;
    engine::Mat4 model;
    glm::mat3 normal;
    float distance;
    std::size_t part;
    engine::Color color;
    float emission;
    bool mirrored;
  };
  // The state last handed to GL while submitting, so that only changes are sent.
  struct Submitted {
    const GpuMesh* bound = nullptr;
    float emission = -1;
    unsigned frontFace = 0;
  };
  bool beginFrame(const engine::World& world, int width, int height, View& v);
  void collectMeshes(const engine::World& world, const View& v);
  void useMeshProgram(const View& v);
  void drawItem(const Item& it);
  void drawOpaque(const View& v);
  void drawStatics(const View& v);
  void drawSky(const View& v);
  void drawTransparent(const View& v);
  void drawFlares(const engine::World& world, const engine::Mat4& viewProj, const engine::Vec3& camPos,
                  const engine::Vec3& sunDir, float farClip, int width, int height);

  unsigned meshProgram_ = 0, skyProgram_ = 0, flareProgram_ = 0;
  unsigned emptyVao_ = 0;
  LightingUniforms meshLighting_;
  int uModel_ = -1, uNormal_ = -1, uColor_ = -1, uEmission_ = -1;
  int flareCenter_ = -1, flareHalfSize_ = -1, flareColor_ = -1, flareRing_ = -1;
  // Indexed as MeshName::known().
  std::vector<std::unique_ptr<GpuMesh>> meshes_;
  int personIndex_ = -1;
  std::vector<Item> opaque_, transparent_;
  Submitted submit_;
  std::map<const engine::LensFlare*, std::unique_ptr<Flare>> flares_;
  std::unique_ptr<StaticMeshRenderer> statics_;
  Stats stats_;
  PersonGait gait_;
};

// A linked shader program from two sources; throws std::runtime_error with the compiler's log.
unsigned buildProgram(const char* vertexSource, const char* fragmentSource, const char* what);

}  // namespace frontend
