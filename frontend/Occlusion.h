#pragma once
// A coarse depth picture of the walls nearest the camera, drawn on the CPU each frame, that
// tells which pieces of scenery lie wholly behind them. In a town seen from the street the
// first row of buildings hides most of the blocks behind it, and a software rasteriser
// spends its vertex work on the calling thread whether a triangle ends up seen or not.
//
// It errs one way only: a pixel of the picture counts as covered only when a wall covers
// the whole of it, and holds that wall's farthest depth; a box counts as hidden only when
// every pixel its outline touches is covered by something nearer than the box's nearest
// corner. So what it hides the real depth test would have turned away anyway.
#include <array>
#include <vector>

#include "engine/Math.h"

namespace frontend {

class Occlusion {
 public:
  static constexpr int kWidth = 128;
  static constexpr int kHeight = 72;

  // Starts a picture for this view, with nothing in it.
  void begin(const engine::Mat4& viewProj);
  // Adds a flat, convex, solid quad (corners in order round it) in the space `toClip` maps
  // from. One that reaches behind the camera is left out: it would need clipping, and the
  // walls that matter stand in front.
  void addQuad(const engine::Mat4& toClip, const std::array<engine::Vec3, 4>& corners);
  // Whether the world box lies wholly behind what was added.
  bool hides(const engine::Vec3& lo, const engine::Vec3& hi) const;
  // Pixels covered so far (for the benchmark's counters and the tests).
  int covered() const;

 private:
  engine::Mat4 viewProj_{1};
  std::vector<float> depth_;  // view depth per pixel; infinity where nothing covers it
};

}  // namespace frontend
