#include "frontend/PersonFigure.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Object.h"

namespace frontend {

using engine::Color;
using engine::Mat4;
using engine::Vec3;

namespace {

constexpr float kHip = 0.85f;
constexpr float kStride = 1.3f;  // metres for one full swing forward and back
constexpr float kMaxSwing = 32;  // degrees

// An axis-aligned box, faces outward and counter-clockwise seen from outside.
void box(MeshData& out, Vec3 lo, Vec3 hi) {
  struct Face {
    Vec3 n, u, v;  // u x v = n
  };
  static const Face kFaces[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  };
  const Vec3 c = (lo + hi) * 0.5f;
  const Vec3 h = (hi - lo) * 0.5f;
  for (const Face& f : kFaces) {
    const Vec3 fc = c + f.n * h;
    const Vec3 u = f.u * h;
    const Vec3 v = f.v * h;
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    for (const Vec3& p : {fc - u - v, fc + u - v, fc + u + v, fc - u + v}) out.vertices.push_back({p, f.n});
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

void part(MeshData& out, Color c, std::initializer_list<std::pair<Vec3, Vec3>> boxes) {
  MeshPart p{static_cast<std::uint32_t>(out.indices.size()), 0, c};
  for (const auto& [lo, hi] : boxes) box(out, lo, hi);
  p.count = static_cast<std::uint32_t>(out.indices.size()) - p.first;
  out.parts.push_back(p);
}

}  // namespace

MeshData buildPerson() {
  MeshData out;
  part(out, {0.2f, 0.45f, 0.75f, 1},
       {{{-0.22f, kHip, -0.12f}, {0.22f, 1.45f, 0.12f}},   // torso
        {{-0.32f, 0.9f, -0.06f}, {-0.22f, 1.42f, 0.06f}},  // arms
        {{0.22f, 0.9f, -0.06f}, {0.32f, 1.42f, 0.06f}}});
  part(out, {0.87f, 0.68f, 0.52f, 1},
       {{{-0.11f, 1.5f, -0.11f}, {0.11f, 1.75f, 0.11f}},  // head
        {{-0.06f, 1.45f, -0.05f}, {0.06f, 1.5f, 0.05f}},  // neck
        {{-0.31f, 0.8f, -0.05f}, {-0.23f, 0.9f, 0.05f}},  // hands
        {{0.23f, 0.8f, -0.05f}, {0.31f, 0.9f, 0.05f}}});
  for (float side : {-1.0f, 1.0f})
    part(out, {0.18f, 0.18f, 0.22f, 1},
         {{{side * 0.1f - 0.08f, 0.08f, -0.09f}, {side * 0.1f + 0.08f, kHip, 0.09f}},    // leg
          {{side * 0.1f - 0.08f, 0.0f, -0.09f}, {side * 0.1f + 0.08f, 0.08f, 0.16f}}});  // shoe
  return out;
}

float PersonGait::swing(const engine::SceneObject& figure) {
  ++frame_;
  const Vec3 at = figure.transform().position();
  auto [it, fresh] = states_.try_emplace(figure.id());
  State& s = it->second;
  if (fresh) s.last = at;
  const float moved = std::hypot(at.x - s.last.x, at.z - s.last.z);
  s.last = at;
  s.seen = frame_;
  // A jump of metres in one frame is a teleport, not a step.
  if (moved > 1e-4f && moved < 2) {
    s.covered += moved;
    s.amplitude = std::min(1.0f, s.amplitude + 0.25f);
  } else {
    s.amplitude = std::max(0.0f, s.amplitude - 0.15f);
  }
  const float angle = kMaxSwing * s.amplitude * std::sin(s.covered / kStride * 2 * engine::math::kPi);
  // Figures that went are forgotten now and then rather than every frame.
  if (states_.size() > 256) std::erase_if(states_, [&](const auto& kv) { return frame_ - kv.second.seen > 600; });
  return angle;
}

Mat4 PersonGait::partModel(const Mat4& model, std::size_t part, float swingDegrees) {
  if (part != 2 && part != 3) return model;
  const float angle = glm::radians(part == 2 ? swingDegrees : -swingDegrees);
  const Mat4 hip = glm::translate(Mat4(1), Vec3(0, kHip, 0));
  return model * hip * glm::rotate(Mat4(1), angle, Vec3(1, 0, 0)) * glm::inverse(hip);
}

}  // namespace frontend
