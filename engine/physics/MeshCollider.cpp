#include "engine/physics/MeshCollider.h"

#include "engine/Registry.h"
#include "engine/physics/ShapeChecks.h"

namespace engine {

bool MeshCollider::shape(ShapeDesc& out, std::string& error) const {
  const std::size_t minimum = convex ? 4 : 3;
  if (vertices.size() < minimum) {
    error = "vertices: needs at least " + std::to_string(minimum) + ", found " + std::to_string(vertices.size());
    return false;
  }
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
