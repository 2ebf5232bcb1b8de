#include "engine/StaticMesh.h"

namespace engine {

void Paint::describe(Fields<Paint>& f) { f.field("color", &Paint::color).field("pattern", &Paint::pattern); }

std::string StaticMesh::problem() const {
  if (vertices.size() % 3 != 0)
    return "vertices: needs three numbers per vertex, found " + std::to_string(vertices.size());
  if (triangles.size() % 3 != 0)
    return "triangles: needs three indices per triangle, found " + std::to_string(triangles.size());
  const std::size_t n = vertexCount();
  for (std::size_t i = 0; i < triangles.size(); ++i)
    if (triangles[i] < 0 || static_cast<std::size_t>(triangles[i]) >= n)
      return "triangles[" + std::to_string(i) + "]: " + std::to_string(triangles[i]) + " is not a vertex index";
  if (parts.size() % 2 != 0) return "parts: needs pairs of paint index and triangle count";
  std::size_t covered = 0;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    if (parts[i] < 0 || static_cast<std::size_t>(parts[i]) >= paints.size())
      return "parts[" + std::to_string(i) + "]: " + std::to_string(parts[i]) + " is not a paint index";
    if (parts[i + 1] < 0) return "parts[" + std::to_string(i + 1) + "]: a triangle count cannot be negative";
    covered += static_cast<std::size_t>(parts[i + 1]);
  }
  if (covered != triangles.size() / 3)
    return "parts: paint " + std::to_string(covered) + " triangles, the mesh has " +
           std::to_string(triangles.size() / 3);
  return {};
}

void StaticMesh::describe(Kind<StaticMesh>& k) {
  k.field("vertices", &StaticMesh::vertices)
      .field("triangles", &StaticMesh::triangles)
      .field("paints", &StaticMesh::paints)
      .field("parts", &StaticMesh::parts);
}

}  // namespace engine
