#pragma once
// The mesh build: drivable surfaces in, Detour navigation mesh out. Private to the nav layer.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/nav/NavWorld.h"

class dtNavMesh;

namespace engine {

// Triangles in world space, three vertices each.
struct NavGeometry {
  std::vector<float> verts;  // x, y, z
  std::vector<int> tris;
  int sources = 0;
  void addTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
  // Content key of the geometry and the settings: equal keys build equal meshes.
  std::uint64_t key(const NavBuildSettings& s) const;
};

// Adds the surfaces of the world's active drivable objects; names what it could not use.
NavGeometry gatherSurfaces(const World& world, std::vector<std::string>& skipped);

// Null when the geometry holds nothing drivable; `error` then says why.
dtNavMesh* buildNavMesh(const NavGeometry& g, const NavBuildSettings& s, int& tiles, int& polygons, std::string& error);

}  // namespace engine
