#include "frontend/Occlusion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace frontend {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

namespace {
// Nearer than this to the camera a corner is taken as behind it: projecting it would blow up.
constexpr float kNear = 0.05f;
constexpr float kEmpty = std::numeric_limits<float>::infinity();

struct Screen {
  float x, y, w;
};

bool project(const Mat4& toClip, const Vec3& p, Screen& out) {
  const Vec4 c = toClip * Vec4(p, 1);
  if (!(c.w > kNear)) return false;
  out = {(c.x / c.w * 0.5f + 0.5f) * static_cast<float>(Occlusion::kWidth),
         (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(Occlusion::kHeight), c.w};
  return true;
}
}  // namespace

void Occlusion::begin(const Mat4& viewProj) {
  viewProj_ = viewProj;
  depth_.assign(static_cast<std::size_t>(kWidth * kHeight), kEmpty);
}

void Occlusion::addQuad(const Mat4& toClip, const std::array<Vec3, 4>& corners) {
  std::array<Screen, 4> s{};
  float farthest = 0;
  float lx = kEmpty, ly = kEmpty, hx = -kEmpty, hy = -kEmpty;
  for (std::size_t i = 0; i < 4; ++i) {
    if (!project(toClip, corners[i], s[i])) return;
    farthest = std::max(farthest, s[i].w);
    lx = std::min(lx, s[i].x);
    ly = std::min(ly, s[i].y);
    hx = std::max(hx, s[i].x);
    hy = std::max(hy, s[i].y);
  }
  // Which way round it runs on the screen, and that it is convex there (a flat convex quad
  // in front of the camera always is; anything else is left out rather than trusted).
  float area = 0;
  std::array<float, 4> turns{};
  for (std::size_t i = 0; i < 4; ++i) {
    const Screen& a = s[i];
    const Screen& b = s[(i + 1) % 4];
    const Screen& c = s[(i + 2) % 4];
    area += a.x * b.y - b.x * a.y;
    turns[i] = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
  }
  if (std::abs(area) < 1e-3f) return;
  const float side = area > 0 ? 1.0f : -1.0f;
  for (float t : turns)
    if (t * side < 0) return;
  // A pixel is covered when its corner deepest outside each edge is still inside it.
  const int x0 = std::max(0, static_cast<int>(std::ceil(lx)));
  const int x1 = std::min(kWidth, static_cast<int>(std::floor(hx)));
  const int y0 = std::max(0, static_cast<int>(std::ceil(ly)));
  const int y1 = std::min(kHeight, static_cast<int>(std::floor(hy)));
  struct Edge {
    float ax, ay, cx, cy, ox, oy;  // f(p) = cx (p.x - ax) + cy (p.y - ay); (ox, oy) picks the worst corner
  };
  std::array<Edge, 4> edges{};
  for (std::size_t i = 0; i < 4; ++i) {
    const Screen& a = s[i];
    const Screen& b = s[(i + 1) % 4];
    Edge& e = edges[i];
    e.ax = a.x;
    e.ay = a.y;
    e.cx = -side * (b.y - a.y);
    e.cy = side * (b.x - a.x);
    e.ox = e.cx < 0 ? 1.0f : 0.0f;
    e.oy = e.cy < 0 ? 1.0f : 0.0f;
  }
  for (int y = y0; y < y1; ++y) {
    float* row = depth_.data() + static_cast<std::ptrdiff_t>(y) * kWidth;
    for (int x = x0; x < x1; ++x) {
      bool inside = true;
      for (const Edge& e : edges) {
        const float px = static_cast<float>(x) + e.ox;
        const float py = static_cast<float>(y) + e.oy;
        if (e.cx * (px - e.ax) + e.cy * (py - e.ay) <= 1e-4f) {
          inside = false;
          break;
        }
      }
      if (inside) row[x] = std::min(row[x], farthest);
    }
  }
}

bool Occlusion::hides(const Vec3& lo, const Vec3& hi) const {
  float lx = kEmpty, ly = kEmpty, hx = -kEmpty, hy = -kEmpty, nearest = kEmpty;
  for (int i = 0; i < 8; ++i) {
    Screen p{};
    if (!project(viewProj_, {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}, p)) return false;
    lx = std::min(lx, p.x);
    ly = std::min(ly, p.y);
    hx = std::max(hx, p.x);
    hy = std::max(hy, p.y);
    nearest = std::min(nearest, p.w);
  }
  const int x0 = std::max(0, static_cast<int>(std::floor(lx)));
  const int x1 = std::min(kWidth, static_cast<int>(std::ceil(hx)));
  const int y0 = std::max(0, static_cast<int>(std::floor(ly)));
  const int y1 = std::min(kHeight, static_cast<int>(std::ceil(hy)));
  if (x0 >= x1 || y0 >= y1) return false;  // off the picture: the view's own cull decides
  // A margin for the real depth buffer's precision, so that a face close behind a wall is
  // never hidden when the card would have let it through.
  const float limit = nearest - 0.02f - nearest * 2e-3f;
  for (int y = y0; y < y1; ++y) {
    const float* row = depth_.data() + static_cast<std::ptrdiff_t>(y) * kWidth;
    for (int x = x0; x < x1; ++x)
      if (!(row[x] < limit)) return false;
  }
  return true;
}

int Occlusion::covered() const {
  return static_cast<int>(std::count_if(depth_.begin(), depth_.end(), [](float d) { return d < kEmpty; }));
}

}  // namespace frontend
