#pragma once
// One drawn frame: the 3D scene, then the UI over it, into the window or into an offscreen
// target for screen captures.
#include <memory>
#include <string>
#include <vector>

#include "engine/UILayout.h"
#include "frontend/SceneRenderer.h"
#include "frontend/UIRenderer.h"

namespace engine {
class World;
}

namespace frontend {

class Renderer {
 public:
  // Needs a current OpenGL 3.3 context; throws std::runtime_error when a shader fails.
  Renderer();

  // Into the window's framebuffer. `layout` is the UI as ui::layout() placed it for this
  // size; `mouse` is pixels from the top-left (negative when there is no mouse).
  void draw(engine::World& world, const std::vector<engine::ui::Element>& layout, int width, int height,
            engine::Vec2 mouse = {-1, -1});

  // Draws the frame again at `superSize` times the window size into an offscreen target
  // and writes it as a PNG. The factor shrinks when the GPU cannot hold the target.
  bool capture(engine::World& world, int width, int height, int superSize, const std::string& path, std::string& error);

  const SceneRenderer::Stats& stats() const { return scene_.stats(); }
  SceneRenderer& scene() { return scene_; }

  // The share of the target's pixels the 3D scene is drawn at (0.25 .. 1), then scaled up
  // to the full size; the UI is drawn over it at the full size, sharp.
  void setRenderScale(float scale);
  float renderScale() const { return renderScale_; }

 private:
  // The scene into the bound target, through the low-resolution one when scaled down.
  void drawScene(engine::World& world, int width, int height);
  struct Scaled;
  SceneRenderer scene_;
  UIRenderer ui_;
  float renderScale_ = 1.0f;
  std::unique_ptr<Scaled> scaled_;

 public:
  ~Renderer();
};

// Writes RGBA rows read from OpenGL (bottom row first) as an opaque PNG, top row first.
bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgbaBottomUp,
              std::string& error);

}  // namespace frontend
