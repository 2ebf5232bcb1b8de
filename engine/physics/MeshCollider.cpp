#include "engine/physics/MeshCollider.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/Registry.h"
#include "engine/physics/ShapeChecks.h"

namespace engine {

namespace {
static_assert(sizeof(Vec3) == 3 * sizeof(float), "a vertex list is read as plain floats");

// Whether no component is an infinity or a NaN (all exponent bits set), in one pass.
bool allFinite(const std::vector<Vec3>& vertices) {
  const std::size_t n = vertices.size() * 3;
  const float* f = n ? &vertices[0].x : nullptr;
  std::uint32_t bad = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, f + i, sizeof bits);  // not std::bit_cast: the browser build's library lacks it
    bad |= (bits & 0x7f800000u) == 0x7f800000u;
  }
  return bad == 0;
}

// Whether every index is in 0..count-1. A negative one reads as 2^31 or more, above every
// index an int can hold.
bool allBelow(const std::vector<int>& indices, std::size_t count) {
  const auto limit = static_cast<std::uint32_t>(std::min<std::size_t>(count, 0x80000000u));
  std::uint32_t bad = 0;
  for (const int i : indices) bad |= static_cast<std::uint32_t>(i) >= limit;
  return bad == 0;
}
}  // namespace

bool MeshCollider::shape(ShapeDesc& out, std::string& error) const {
  const std::size_t minimum = convex ? 4 : 3;
  if (vertices.size() < minimum) {
    error = "vertices: needs at least " + std::to_string(minimum) + ", found " + std::to_string(vertices.size());
    return false;
  }
  // The physics world asks every step whether the lists changed, so the usual answer (all is
  // well) comes from passes without branches; only a fault is looked for entry by entry.
  if (!allFinite(vertices))
    for (std::size_t i = 0; i < vertices.size(); ++i)
      if (!finite(vertices[i])) {
        error = "vertices[" + std::to_string(i) + "]: must be finite";
        return false;
      }
  if (!convex) {
    if (triangles.empty() || triangles.size() % 3 != 0) {
      error = "triangles: needs three indices per triangle, found " + std::to_string(triangles.size());
      return false;
    }
    if (!allBelow(triangles, vertices.size()))
      for (std::size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || static_cast<std::size_t>(triangles[i]) >= vertices.size()) {
          error = "triangles[" + std::to_string(i) + "]: " + std::to_string(triangles[i]) +
                  " is not a vertex index (0.." + std::to_string(vertices.size() - 1) + ")";
          return false;
        }
  }
  out = {};
  out.type = convex ? ShapeDesc::Type::ConvexHull : ShapeDesc::Type::Mesh;
  out.vertices = &vertices;
  out.triangles = &triangles;
  out.vertexCount = vertices.size();
  out.indexCount = triangles.size();
  return true;
}

void MeshCollider::describe(Kind<MeshCollider>& k) {
  describeCollider(k);
  k.field("vertices", &MeshCollider::vertices)
      .field("triangles", &MeshCollider::triangles)
      .field("convex", &MeshCollider::convex);
}

}  // namespace engine
