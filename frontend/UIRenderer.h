#pragma once
#include <unordered_map>
// Draws the canvases (images with their fills, raw images, texts, button tints) and the
// immediate-mode GUI buttons with Dear ImGui's draw lists in the game's TrueType face.
//
// Image.sprite names a texture in <scenes>/textures (.png or .jpg), or one of the drawn
// shapes: "circle" or "Knob" (an ellipse filling the rectangle), "UISprite" or "rounded"
// (a rounded rectangle). An empty or unknown sprite draws the plain tinted rectangle.
// A RawImage whose texture cannot be found draws a placeholder labelled with its name.
//
// The ad network's screen ads go over everything: the banner as a strip, a full-screen ad as
// a dark panel with its close box and call-to-action button.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/UILayout.h"
#include "frontend/TextMetrics.h"
#include "frontend/Textures.h"

struct ImFont;
struct ImDrawList;

namespace engine {
class World;
}

namespace frontend {

// True for the sprite names drawn as a shape of their own ("circle", "rounded", ...).
bool isDrawnShape(const std::string& sprite);

// A "ring" image filled radially: a band round the middle of its rectangle, swept clockwise
// from the fill origin. Angles are in screen terms (y down), as the draw list takes them.
struct RingArc {
  float cx = 0, cy = 0;  // centre, top-left based
  float radius = 0;      // to the middle of the band
  float thickness = 0;
  float from = 0, to = 0;  // radians; to - from is the filled part of a full turn
};
RingArc ringArc(float x, float yTop, float w, float hgt, int origin, float amount);

// The HUD goes to the card in few draw calls: a run of triangles that needs one state (the
// plain fill, or one texture, within one clip rectangle) joins the latest batch of that state
// unless a batch drawn after it covers some of the same pixels. `box` and `clip` are
// x0, y0, x1, y1. Returns the batches in drawing order, each its runs in their given order;
// any two runs whose boxes overlap are drawn in their given order.
struct DrawRun {
  bool textured = false;
  std::uintptr_t texture = 0;
  float clip[4] = {0, 0, 0, 0};
  float box[4] = {0, 0, 0, 0};
};
std::vector<std::vector<unsigned>> batchRuns(const std::vector<DrawRun>& runs);

class UIRenderer {
 public:
  // Needs a current OpenGL 3.3 context; one UIRenderer at a time (it owns the ImGui context).
  UIRenderer();
  ~UIRenderer();
  UIRenderer(const UIRenderer&) = delete;
  UIRenderer& operator=(const UIRenderer&) = delete;

  // Into the bound framebuffer. `guiScale` scales the immediate-mode buttons, whose
  // rectangles are in window pixels, for captures drawn larger than the window.
  // `mouse` (pixels from the top-left, negative when absent) lights the button under it.
  void draw(engine::World& world, const std::vector<engine::ui::Element>& layout, int width, int height, float guiScale,
            engine::Vec2 mouse);

  const TextMetrics& metrics() const { return *metrics_; }

  // What the last draw sent to the card: pixel counts are each triangle's area within its
  // clip rectangle, so overdraw counts as often as it is drawn.
  struct Stats {
    int draws = 0;
    int vertices = 0;
    int triangles = 0;
    double shadedPixels = 0;
    double texturedPixels = 0;
  };
  Stats stats() const;
  // Counts the pixels too, from the next draw on: a cost of its own, so only for a figure.
  void measurePixels(bool on);

 private:
  ImFont* fontFor(float pixels) const;
  void turnWithAncestors(ImDrawList* dl, int firstVertex, const engine::ui::Element& e,
                         const std::unordered_map<const engine::SceneObject*, const engine::ui::Element*>& byObject,
                         float h);
  void drawElement(ImDrawList* dl, const engine::ui::Element& e, float height);
  // `shade`: the colour a dimming dialog lays over the screen, 0 for none.
  void drawAds(ImDrawList* dl, const engine::World& world, float width, float height, unsigned shade);
  static unsigned screenShade(const std::vector<engine::ui::Element>& layout, float width, float height);
  void drawText(ImDrawList* dl, const std::string& text, const engine::ui::Rect& r, float height, float pixels,
                unsigned color, const std::string& alignment);

  std::unique_ptr<TextMetrics> metrics_;
  void* context_ = nullptr;
  unsigned fontTexture_ = 0;
  void uploadGlyphs();
  struct Gpu;
  std::unique_ptr<Gpu> gpu_;
  TextureCache textures_;
  std::set<std::string> warned_;
};

}  // namespace frontend
