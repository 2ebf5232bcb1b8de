#pragma once
// Draws the scene's StaticMesh components (the town's roads, buildings, hills): each one is
// uploaded once as flat-shaded triangles with a colour and a surface pattern per corner,
// then drawn in blocks of ground, each when it is in view and nearer than the fog hides.
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "frontend/Lighting.h"
#include "frontend/Occlusion.h"

namespace engine {
class World;
class StaticMesh;
}  // namespace engine

namespace frontend {

// One mesh's blocks in the order its buffer holds them, as one frame sees them, and the calls
// that draw them: each a run of neighbouring blocks in view that one program draws (the land's
// or the water's), placed at the distance of its nearest block. A block drawn only in part
// (its far, tiny triangles left out) ends a run: the next block's triangles do not follow on
// from its shortened range.
struct BlockInView {
  bool shown;
  bool water;
  float distance;
  bool whole = true;
};
struct BlockRun {
  std::size_t from, to;  // blocks
  bool water;
  float distance;
};
std::vector<BlockRun> blockRuns(const std::vector<BlockInView>& blocks);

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
    int hidden = 0;    // blocks in view that walls nearer the camera hide
    int tooSmall = 0;  // triangles of blocks in view left out as smaller than a pixel there
  };
  // Opaque, depth-tested, back faces culled; returns what it did this frame.
  // `pixelSpread` is a pixel's height over its distance from the camera (0: every triangle is
  // drawn); triangles that far away would cover less than a pixel are left out.
  Stats draw(const engine::World& world, const Lighting& light, float pixelSpread = 0);
  // The same in two steps: what is in view and what the nearest walls hide, then the draw.
  // Between them `hides` tells whether a box lies wholly behind those walls (false when
  // nothing was pictured), so that moving meshes hidden there are left out too.
  void prepare(const engine::World& world, const Lighting& light, float pixelSpread = 0);
  bool hides(const engine::Vec3& lo, const engine::Vec3& hi) const;
  Stats submit(const Lighting& light);
  // Blocks wholly behind the nearest walls are left out (on by default; off to compare).
  void setHideBehindWalls(bool on) { hideBehindWalls_ = on; }

 private:
  struct Gpu;
  struct Visible {
    const Gpu* gpu;
    int first;  // index
    int count;  // indices
    engine::Mat4 model;
    float distance;
    bool water;
  };
  struct Program {
    unsigned id = 0;
    LightingUniforms lighting;
    int model = -1, normal = -1;
    void build(const char* fragmentSource, const char* what);
  };
  Program land_, water_;
  std::map<const engine::StaticMesh*, std::unique_ptr<Gpu>> meshes_;
  bool hideBehindWalls_ = true;
  Occlusion occlusion_;
  bool pictured_ = false;  // whether occlusion_ holds this frame's walls
  std::vector<Visible> visible_;
  Stats stats_;  // of the last prepare
};

}  // namespace frontend
