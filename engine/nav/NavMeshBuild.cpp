#include "engine/nav/NavMeshBuild.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "engine/Looks.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/world/Guide.h"

namespace engine {

void NavGeometry::addTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
  // Triangles share no vertices: each appends its own three, so the first index is the vertex
  // count before the push. With 6 vertices stored, the new triangle is 6, 7, 8.
  const int base = static_cast<int>(verts.size() / 3);
  for (const Vec3& v : {a, b, c}) {
    verts.push_back(v.x);
    verts.push_back(v.y);
    verts.push_back(v.z);
  }
  tris.insert(tris.end(), {base, base + 1, base + 2});
}

std::uint64_t NavGeometry::key(const NavBuildSettings& s) const {
  // FNV-1a over the raw floats: any move of a surface, however small, is a new mesh.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(verts.data(), verts.size() * sizeof(float));
  mix(tris.data(), tris.size() * sizeof(int));
  // The settings go in as raw bytes, so the same surfaces under other settings give another key.
  // The order of the triangles counts as well.
  mix(&s, sizeof(s));
  return h;
}

namespace {

void addBox(NavGeometry& g, const Mat4& m, const Vec3& center, const Vec3& size) {
  Vec3 c[8];
  // The bits of i pick the corner: bit 0 is x, bit 1 is y, bit 2 is z. Corner 6 (binary 110) is
  // low x, high y, high z, so the face 2, 6, 7, 3 is the top.
  for (int i = 0; i < 8; ++i) {
    const Vec3 local = center + size * Vec3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    c[i] = Vec3(m * Vec4(local, 1));
  }
  // Faces wound counter-clockwise seen from outside, as Recast's slope test expects.
  static constexpr int kFaces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {0, 2, 3, 1},
                                       {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : kFaces) {
    g.addTriangle(c[f[0]], c[f[1]], c[f[2]]);
    g.addTriangle(c[f[0]], c[f[2]], c[f[3]]);
  }
}

// Adds only the top disc, as 24 wedges of radius 0.5 at local height 1; the sides are not ground.
// The rim points go in as p1, p0 because the angle runs from x towards z, and this order makes the
// wedge face up.
void addCylinder(NavGeometry& g, const Mat4& m) {
  constexpr int kSides = 24;
  const Vec3 top = Vec3(m * Vec4(0, 1, 0, 1));
  for (int i = 0; i < kSides; ++i) {
    const float a0 = 2 * math::kPi * static_cast<float>(i) / kSides;
    const float a1 = 2 * math::kPi * static_cast<float>(i + 1) / kSides;
    const Vec3 p0 = Vec3(m * Vec4(0.5f * std::cos(a0), 1, 0.5f * std::sin(a0), 1));
    const Vec3 p1 = Vec3(m * Vec4(0.5f * std::cos(a1), 1, 0.5f * std::sin(a1), 1));
    g.addTriangle(top, p1, p0);
  }
}

void addSurface(NavGeometry& g, const SceneObject& o, const MeshRenderer* r, const NavWalkable* w,
                std::vector<std::string>& skipped) {
  const Mat4 m = o.transform().localToWorld();
  // The drawn shape comes before the NavWalkable's box: with a renderer of an unsupported shape
  // the object is skipped, even if it has a size. A skipped object is listed with its reason and
  // does not count as a source.
  if (r != nullptr) {
    const std::string& mesh = r->mesh.value;
    if (mesh == "box") {
      addBox(g, m, {0, 0, 0}, {1, 1, 1});
    } else if (mesh == "plane") {
      // A plane is 10 by 10 units in its own space, centred on the origin and facing up.
      const Vec3 a(m * Vec4(-5, 0, -5, 1)), b(m * Vec4(5, 0, -5, 1)), c(m * Vec4(5, 0, 5, 1)), d(m * Vec4(-5, 0, 5, 1));
      g.addTriangle(a, d, c);
      g.addTriangle(a, c, b);
    } else if (mesh == "cylinder") {
      addCylinder(g, m);
    } else {
      skipped.push_back(o.path() + " (a " + mesh + " is not a road shape)");
      return;
    }
  } else if (w != nullptr && w->size.x > 0 && w->size.z > 0) {
    addBox(g, m, w->center, w->size);
  } else {
    skipped.push_back(o.path() + " (no MeshRenderer and no size)");
    return;
  }
  ++g.sources;
}

// Recast objects must go back through their own free functions. With these deleters a tile can be
// abandoned at any step by a plain continue, without leaking what it had built.
struct HeightfieldDel {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDel {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDel {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyDel {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDel {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Smallest power of two not below v: 5 gives 8, 8 stays 8, and 0 gives 1.
unsigned nextPow2(unsigned v) {
  unsigned p = 1;
  while (p < v) p <<= 1;
  return p;
}
// Rounds up, so 5 gives 3; for a power of two it is the exact exponent.
int ilog2(unsigned v) {
  int r = 0;
  while ((1u << r) < v) ++r;
  return r;
}

}  // namespace

// Beyond 100 km a float no longer holds a kerb, and the tiles to cover it would not fit in
// memory: a surface with a vertex that far out (or not a number) is left out by name.
constexpr float kFarthest = 1e5f;

bool withinReach(NavGeometry& g, std::size_t verts, std::size_t tris, const SceneObject& o,
                 std::vector<std::string>& skipped) {
  for (std::size_t i = verts; i < g.verts.size(); ++i)
    if (!std::isfinite(g.verts[i]) || std::abs(g.verts[i]) > kFarthest) {
      const std::size_t v = (i / 3) * 3;
      skipped.push_back(o.path() + " (a vertex at " + std::to_string(g.verts[v]) + ", " +
                        std::to_string(g.verts[v + 1]) + ", " + std::to_string(g.verts[v + 2]) +
                        " is more than 100 km out)");
      g.verts.resize(verts);
      g.tris.resize(tris);
      return false;
    }
  return true;
}

NavGeometry gatherSurfaces(const World& world, std::vector<std::string>& skipped) {
  NavGeometry g;
  // A road's collider is its surface as the bus feels it; a road drawn with a primitive and
  // no collider counts by its drawn shape.
  for (const Collider* c : world.findObjectsOfType<Collider>()) {
    const SceneObject& o = c->gameObject();
    if (o.layer != kRoadLayer || !c->enabled() || c->isTrigger) continue;
    const Mat4 m = o.transform().localToWorld();
    const std::size_t verts = g.verts.size(), tris = g.tris.size();
    const int sources = g.sources;
    if (const auto* mesh = dynamic_cast<const MeshCollider*>(c)) {
      const auto& v = mesh->vertices;
      const auto& t = mesh->triangles;
      for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const auto a = static_cast<std::size_t>(t[i]), b = static_cast<std::size_t>(t[i + 1]),
                   d = static_cast<std::size_t>(t[i + 2]);
        if (a >= v.size() || b >= v.size() || d >= v.size()) continue;
        // Recast wants the walkable side wound counter-clockwise from above; take either.
        const Vec3 p0(m * Vec4(v[a], 1)), p1(m * Vec4(v[b], 1)), p2(m * Vec4(v[d], 1));
        if (glm::cross(p1 - p0, p2 - p0).y < 0)
          g.addTriangle(p0, p2, p1);
        else
          g.addTriangle(p0, p1, p2);
      }
      ++g.sources;
    } else if (const auto* box = dynamic_cast<const BoxCollider*>(c)) {
      addBox(g, m, box->center, box->size);
      ++g.sources;
    }
    if (!withinReach(g, verts, tris, o, skipped)) g.sources = sources;
  }
  for (const NavWalkable* w : world.findObjectsOfType<NavWalkable>()) {
    if (!w->enabled()) continue;
    const SceneObject& o = w->gameObject();
    const std::size_t verts = g.verts.size(), tris = g.tris.size();
    const int sources = g.sources;
    addSurface(g, o, o.GetComponent<MeshRenderer>(), w, skipped);
    if (!withinReach(g, verts, tris, o, skipped)) g.sources = sources;
  }
  for (const MeshRenderer* r : world.findObjectsOfType<MeshRenderer>()) {
    const SceneObject& o = r->gameObject();
    if (o.layer != kRoadLayer || o.GetComponent<NavWalkable>() != nullptr || o.GetComponent<Collider>() != nullptr)
      continue;
    const std::size_t verts = g.verts.size(), tris = g.tris.size();
    const int sources = g.sources;
    addSurface(g, o, r, nullptr, skipped);
    if (!withinReach(g, verts, tris, o, skipped)) g.sources = sources;
  }
  return g;
}

namespace {

struct TileJob {
  int x, z;
  unsigned char* data;  // Detour tile data, or null when the tile holds nothing drivable
  int size;
  int polygons;
};

// What a worker keeps between its tiles.
struct TileScratch {
  rcContext ctx{false};
  std::vector<float> tv;
  std::vector<int> ti;
  std::vector<unsigned char> areas;
};

constexpr std::size_t kMostBuildThreads = 4;

void buildTile(const NavGeometry& g, const NavBuildSettings& s, const rcConfig& cfg, const float* bmin,
               const float* bmax, float tileWorld, float border, const std::vector<int>& list, TileJob& job,
               TileScratch& sc) {
  const int x = job.x, z = job.z;
  rcConfig tc = cfg;
  tc.bmin[0] = bmin[0] + static_cast<float>(x) * tileWorld - border;
  tc.bmin[1] = bmin[1];
  tc.bmin[2] = bmin[2] + static_cast<float>(z) * tileWorld - border;
  tc.bmax[0] = bmin[0] + static_cast<float>(x + 1) * tileWorld + border;
  tc.bmax[1] = bmax[1];
  tc.bmax[2] = bmin[2] + static_cast<float>(z + 1) * tileWorld + border;

  sc.tv.clear();
  sc.ti.clear();
  for (int t : list)
    for (int k = 0; k < 3; ++k) {
      const float* v = &g.verts[static_cast<std::size_t>(g.tris[static_cast<std::size_t>(t * 3 + k)]) * 3];
      sc.tv.insert(sc.tv.end(), v, v + 3);
      sc.ti.push_back(static_cast<int>(sc.ti.size()));
    }
  const int n = static_cast<int>(list.size());
  sc.areas.assign(static_cast<std::size_t>(n), 0);

  std::unique_ptr<rcHeightfield, HeightfieldDel> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&sc.ctx, *solid, tc.width, tc.height, tc.bmin, tc.bmax, tc.cs, tc.ch)) return;
  rcMarkWalkableTriangles(&sc.ctx, tc.walkableSlopeAngle, sc.tv.data(), n * 3, sc.ti.data(), n, sc.areas.data());
  if (!rcRasterizeTriangles(&sc.ctx, sc.tv.data(), n * 3, sc.ti.data(), sc.areas.data(), n, *solid, tc.walkableClimb))
    return;
  rcFilterLowHangingWalkableObstacles(&sc.ctx, tc.walkableClimb, *solid);
  rcFilterLedgeSpans(&sc.ctx, tc.walkableHeight, tc.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&sc.ctx, tc.walkableHeight, *solid);
  std::unique_ptr<rcCompactHeightfield, CompactDel> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&sc.ctx, tc.walkableHeight, tc.walkableClimb, *solid, *chf)) return;
  solid.reset();
  if (!rcErodeWalkableArea(&sc.ctx, tc.walkableRadius, *chf)) return;
  if (!rcBuildDistanceField(&sc.ctx, *chf)) return;
  if (!rcBuildRegions(&sc.ctx, *chf, tc.borderSize, tc.minRegionArea, tc.mergeRegionArea)) return;
  std::unique_ptr<rcContourSet, ContourDel> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&sc.ctx, *chf, tc.maxSimplificationError, tc.maxEdgeLen, *cset)) return;
  if (cset->nconts == 0) return;
  std::unique_ptr<rcPolyMesh, PolyDel> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&sc.ctx, *cset, tc.maxVertsPerPoly, *pmesh)) return;
  std::unique_ptr<rcPolyMeshDetail, DetailDel> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&sc.ctx, *pmesh, *chf, tc.detailSampleDist, tc.detailSampleMaxError, *dmesh))
    return;
  if (pmesh->npolys == 0) return;
  for (int i = 0; i < pmesh->npolys; ++i)
    if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->flags[i] = 1;

  dtNavMeshCreateParams p{};
  p.verts = pmesh->verts;
  p.vertCount = pmesh->nverts;
  p.polys = pmesh->polys;
  p.polyAreas = pmesh->areas;
  p.polyFlags = pmesh->flags;
  p.polyCount = pmesh->npolys;
  p.nvp = pmesh->nvp;
  p.detailMeshes = dmesh->meshes;
  p.detailVerts = dmesh->verts;
  p.detailVertsCount = dmesh->nverts;
  p.detailTris = dmesh->tris;
  p.detailTriCount = dmesh->ntris;
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentClimb;
  p.tileX = x;
  p.tileY = z;
  p.tileLayer = 0;
  std::copy(pmesh->bmin, pmesh->bmin + 3, p.bmin);
  std::copy(pmesh->bmax, pmesh->bmax + 3, p.bmax);
  p.cs = tc.cs;
  p.ch = tc.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) return;
  job.data = data;
  job.size = size;
  job.polygons = pmesh->npolys;
}

}  // namespace

dtNavMesh* buildNavMesh(const NavGeometry& g, const NavBuildSettings& s, int& tiles, int& polygons,
                        std::string& error) {
  tiles = polygons = 0;
  if (g.tris.empty()) {
    error = "no drivable surface (nothing on the road layer, no NavWalkable)";
    return nullptr;
  }
  const int nv = static_cast<int>(g.verts.size() / 3);
  const int nt = static_cast<int>(g.tris.size() / 3);
  float bmin[3], bmax[3];
  rcCalcBounds(g.verts.data(), nv, bmin, bmax);
  bmax[1] += s.agentHeight;
  bmin[1] -= 1;

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(12 / s.cellSize);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = s.tileSize;
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = s.cellSize * 6;
  cfg.detailSampleMaxError = s.cellHeight;

  const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
  const double across = std::ceil(static_cast<double>(bmax[0] - bmin[0]) / tileWorld);
  const double along = std::ceil(static_cast<double>(bmax[2] - bmin[2]) / tileWorld);
  // A mesh's tiles are numbered in 22 bits shared with its polygons; past a few thousand
  // tiles each would hold almost none.
  constexpr double kMostTiles = 1 << 14;
  if (!(across * along <= kMostTiles) || !(tileWorld > 0)) {
    error = "the drivable surfaces span " + std::to_string(bmax[0] - bmin[0]) + " m by " +
            std::to_string(bmax[2] - bmin[2]) + " m, more than " + std::to_string(static_cast<int>(kMostTiles)) +
            " tiles of " + std::to_string(tileWorld) + " m";
    return nullptr;
  }
  const int tw = std::max(1, static_cast<int>(across));
  const int th = std::max(1, static_cast<int>(along));
  const unsigned maxTiles = nextPow2(static_cast<unsigned>(std::max(1, tw * th)));
  const int tileBits = std::min(ilog2(maxTiles), 14);
  dtNavMeshParams params{};
  std::copy(bmin, bmin + 3, params.orig);
  params.tileWidth = tileWorld;
  params.tileHeight = tileWorld;
  params.maxTiles = static_cast<int>(1u << tileBits);
  params.maxPolys = static_cast<int>(1u << (22 - tileBits));
  dtNavMesh* mesh = dtAllocNavMesh();
  if (mesh == nullptr || dtStatusFailed(mesh->init(&params))) {
    dtFreeNavMesh(mesh);
    error = "the navigation mesh could not be set up";
    return nullptr;
  }

  // Each triangle goes to the tiles its bounds (with the border) reach.
  std::vector<std::vector<int>> binned(static_cast<std::size_t>(tw * th));
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  for (int t = 0; t < nt; ++t) {
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const float* v = &g.verts[static_cast<std::size_t>(g.tris[static_cast<std::size_t>(t * 3 + k)]) * 3];
      lo[0] = std::min(lo[0], v[0]);
      hi[0] = std::max(hi[0], v[0]);
      lo[1] = std::min(lo[1], v[2]);
      hi[1] = std::max(hi[1], v[2]);
    }
    const int x0 = std::max(0, static_cast<int>(std::floor((lo[0] - border - bmin[0]) / tileWorld)));
    const int x1 = std::min(tw - 1, static_cast<int>(std::floor((hi[0] + border - bmin[0]) / tileWorld)));
    const int z0 = std::max(0, static_cast<int>(std::floor((lo[1] - border - bmin[2]) / tileWorld)));
    const int z1 = std::min(th - 1, static_cast<int>(std::floor((hi[1] + border - bmin[2]) / tileWorld)));
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) binned[static_cast<std::size_t>(z * tw + x)].push_back(t);
  }

  // The tiles build independently of each other, so workers take them while the caller
  // waits: the level's load then costs its own thread little. They are added to the mesh in
  // tile order afterwards, so the mesh and its polygon references are as a one-thread build
  // makes them.
  std::vector<TileJob> jobs;
  for (int z = 0; z < th; ++z)
    for (int x = 0; x < tw; ++x)
      if (!binned[static_cast<std::size_t>(z * tw + x)].empty()) jobs.push_back({x, z, nullptr, 0, 0});
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    TileScratch scratch;
    for (std::size_t j = next++; j < jobs.size(); j = next++) {
      TileJob& job = jobs[j];
      buildTile(g, s, cfg, bmin, bmax, tileWorld, border, binned[static_cast<std::size_t>(job.z * tw + job.x)], job,
                scratch);
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = std::min<std::size_t>({jobs.size(), cores, kMostBuildThreads});
  std::vector<std::thread> pool;
  try {
    for (std::size_t i = 0; i < workers; ++i) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: those running take every tile, or the caller does.
  }
  if (pool.empty()) work();
  for (std::thread& t : pool) t.join();
  for (TileJob& job : jobs) {
    if (job.data == nullptr) continue;
    if (dtStatusFailed(mesh->addTile(job.data, job.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(job.data);
      continue;
    }
    ++tiles;
    polygons += job.polygons;
  }
  if (tiles == 0) {
    dtFreeNavMesh(mesh);
    error = "the drivable surfaces are too small or too steep for a car";
    return nullptr;
  }
  return mesh;
}

}  // namespace engine
