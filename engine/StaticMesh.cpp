#include "engine/StaticMesh.h"

namespace engine {

static_assert(sizeof(float) == 4 && sizeof(int) == 4, "packed lists hold 32-bit values");

bool decodeBase64(std::string_view text, std::string& out) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  if (text.size() % 4 == 1) return false;
  out.clear();
  out.reserve(text.size() * 3 / 4);
  unsigned acc = 0;
  int bits = 0;
  for (char c : text) {
    const int v = value(c);
    if (v < 0) return false;
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xffu));
    }
  }
  return true;
}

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
