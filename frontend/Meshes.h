#pragma once
// The primitive meshes and the bus, built on the CPU with one normal per face so that the
// shader's sun term gives the flat, faceted look. Triangles wind counter-clockwise seen
// from outside (their cross product points out of the solid).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace frontend {

struct Vertex {
  engine::Vec3 position;
  engine::Vec3 normal;
};

struct MeshPart {
  std::uint32_t first = 0;  // first index
  std::uint32_t count = 0;  // index count
  engine::Color color;      // the part's own colour, used when the renderer has no material for it
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<MeshPart> parts;
};

// One of engine::MeshName::known(); an unknown name gives an empty mesh.
MeshData buildMesh(const std::string& name);

}  // namespace frontend
