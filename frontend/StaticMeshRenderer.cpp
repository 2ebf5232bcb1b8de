#include "frontend/StaticMeshRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <vector>

#include "engine/StaticMesh.h"
#include "engine/World.h"
#include "frontend/Gl.h"
#include "frontend/SceneRenderer.h"

namespace frontend {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

namespace {

// Every corner of a triangle carries the triangle's normal and paint, so what depends on
// them alone (the light, which pattern) is worked out per corner and passed on flat; the
// window grid's coordinates are linear across a wall, so they are interpolated exactly. The
// pixels are then left with little but the pattern's compares and the fog.
const char* const kVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;   // rgb, pattern in a
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
#include "lighting"
out vec3 vWorld;
out vec2 vGrid;           // windows across and floors up a wall
flat out vec3 vColor;
flat out vec3 vLight;
flat out int vPattern;    // 0 plain, 1 windows (walls only), 2 water
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vec3 n = normalize(uNormalMat * aNormal);
  vLight = sunAndSky(n);
  vColor = aColor.rgb;
  int pattern = int(aColor.a * 255.0 + 0.5);
  bool wall = abs(n.y) < 0.3;
  if (pattern == 1 && !wall) pattern = 0;
  vPattern = pattern;
  vec2 t = wall ? normalize(vec2(-n.z, n.x)) : vec2(1.0, 0.0);
  vGrid = vec2(dot(w.xz, t) / 3.2, (w.y - 0.4) / 3.0);  // windows from 1.3 m up: 0.3 floors
  gl_Position = uViewProj * w;
}
)";

// Lit as the other meshes are (sun, sky ambient, fog), with two patterns drawn instead of
// modelled: rows of windows on walls, and ripples on water. Water has a program of its own: a
// software rasteriser runs both sides of a branch for every pixel, and the ripples' sines
// would otherwise be paid for by every wall and road in view.
const char* const kFs = R"(#version 330 core
in vec3 vWorld;
in vec2 vGrid;
flat in vec3 vColor;
flat in vec3 vLight;
flat in int vPattern;
#include "lighting"
out vec4 fragColor;
void main() {
  vec3 base = vColor;
  if (vPattern == 1) {
    float fu = fract(vGrid.x);
    float fv = fract(vGrid.y);
    if (vGrid.y > 0.3 && fu > 0.2 && fu < 0.8 && fv > 0.28 && fv < 0.82) {
      base = mix(vec3(0.16, 0.24, 0.33), vec3(0.52, 0.66, 0.78), smoothstep(0.3, 0.8, fv));
    } else if (vGrid.y > 0.3 && fu > 0.16 && fu < 0.84 && fv > 0.22 && fv < 0.88) {
      base = vec3(0.93, 0.92, 0.88);  // the frame
    }
  }
  fragColor = vec4(fogged(base * vLight, clearness(vWorld)), 1.0);
}
)";

const char* const kWaterFs = R"(#version 330 core
in vec3 vWorld;
in vec2 vGrid;
flat in vec3 vColor;
flat in vec3 vLight;
flat in int vPattern;
#include "lighting"
out vec4 fragColor;
void main() {
  float r = sin(vWorld.x * 0.9 + sin(vWorld.z * 0.3) * 2.0) * sin(vWorld.z * 0.7);
  vec3 base = mix(vColor, vec3(0.75, 0.88, 0.95), smoothstep(0.7, 1.0, r) * 0.5);
  fragColor = vec4(fogged(base * vLight, clearness(vWorld)), 1.0);
}
)";

constexpr int kWaterPattern = 2;

struct Corner {
  float position[3];
  float normal[3];
  unsigned char color[4];
};

unsigned char channel(float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

const void* bufferOffset(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr): the GL API's own form
}

// Whether an axis-aligned box lies wholly outside one of the view's planes.
bool outside(const Mat4& viewProj, const Vec3& lo, const Vec3& hi) {
  const Mat4 m = glm::transpose(viewProj);
  const std::array<Vec4, 6> planes{m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  for (const Vec4& p : planes) {
    const Vec3 far{p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z};
    if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0) return true;
  }
  return false;
}

}  // namespace

// A mesh is cut into blocks of ground this wide, each drawn or culled on its own: a town
// in one mesh is otherwise always in view, and every one of its corners shaded.
// Smaller meshes stay whole: every draw call costs a software rasteriser more than a few
// hundred corners do.
constexpr float kBlock = 50.0f;
// Only the walls of blocks this near go into the picture that hides blocks behind them:
// nearer walls cover the most screen, and each one costs its pixels on the main thread.
constexpr float kWallsNearerThan = 150.0f;
// Each block's triangles are ordered by their longest edge, in classes no shorter than these
// (metres): far away only the classes whose edges span a pixel or more are drawn, one shorter
// range of the same indices. A software rasteriser sets up every triangle on the main thread,
// even one that covers no pixel. The longest edge keeps a long thin kerb line or lamp post.
constexpr std::array<float, 8> kSizeClasses{4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.0f};
std::size_t sizeClass(float longestEdge) {
  std::size_t k = 0;
  while (longestEdge < kSizeClasses[k]) ++k;
  return k;
}

struct StaticMeshRenderer::Gpu {
  struct Block {
    GLint first = 0;                                  // first index
    GLsizei count = 0;                                // indices
    Vec3 lo{0}, hi{0};                                // in the object's space
    std::size_t quads = 0, quadsEnd = 0;              // its walls, for hiding what lies behind them
    bool water = false;                               // drawn by the water program
    std::array<GLsizei, kSizeClasses.size()> upTo{};  // indices of the classes up to each
    // The indices to draw where a pixel spans `pixel` metres.
    GLsizei countFor(float pixel) const {
      std::size_t k = 0;
      while (kSizeClasses[k] > pixel) ++k;
      return upTo[k];
    }
  };
  struct Quad {
    std::array<Vec3, 4> corners;
    Vec3 normal;  // the side it is drawn from
  };
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;  // indices
  Vec3 lo{0}, hi{0};  // bounds in the object's space
  std::vector<Block> blocks;
  std::vector<Quad> quads;
  std::weak_ptr<bool> alive;
  bool uploaded = false;
  bool empty = true;

  // Only the bounds at first: a mesh is uploaded the first time it is in view, so that the
  // first frame waits for no scenery it does not show.
  explicit Gpu(const engine::StaticMesh& m) {
    lo = Vec3(std::numeric_limits<float>::max());
    hi = -lo;
    if (!m.problem().empty()) return;
    for (std::size_t i = 0; i < m.vertexCount(); ++i) {
      lo = glm::min(lo, m.vertex(i));
      hi = glm::max(hi, m.vertex(i));
    }
    empty = m.vertexCount() == 0 || m.triangles.empty();
  }

  void upload(const engine::StaticMesh& m) {
    uploaded = true;
    struct Tri {
      std::array<Corner, 3> c;
      std::int64_t cell;
      std::size_t size;  // class
      bool water;
    };
    std::vector<Tri> tris;
    tris.reserve(m.triangles.size() / 3);
    const bool ok = !empty;
    const bool cut = ok && std::max(hi.x - lo.x, hi.z - lo.z) > 2 * kBlock;
    std::size_t tri = 0;
    for (std::size_t p = 0; ok && p + 1 < m.parts.size(); p += 2) {
      const engine::Paint& paint = m.paints[static_cast<std::size_t>(m.parts[p])];
      const std::array<unsigned char, 4> c{channel(paint.color.r), channel(paint.color.g), channel(paint.color.b),
                                           static_cast<unsigned char>(std::clamp(paint.pattern, 0, 255))};
      for (int k = 0; k < m.parts[p + 1]; ++k, ++tri) {
        const Vec3 a = m.vertex(static_cast<std::size_t>(m.triangles[3 * tri]));
        const Vec3 b = m.vertex(static_cast<std::size_t>(m.triangles[3 * tri + 1]));
        const Vec3 d = m.vertex(static_cast<std::size_t>(m.triangles[3 * tri + 2]));
        const Vec3 cr = glm::cross(b - a, d - a);
        const float l = glm::length(cr);
        if (l <= 0) continue;
        const Vec3 n = cr / l;
        const Vec3 mid = (a + b + d) / 3.0f;
        const auto cx = static_cast<std::int64_t>(std::floor(mid.x / kBlock));
        const auto cz = static_cast<std::int64_t>(std::floor(mid.z / kBlock));
        Tri t{};
        t.cell = cut ? cx * 1000003 + cz : 0;
        t.water = c[3] == kWaterPattern;
        t.size =
            sizeClass(std::sqrt(std::max({glm::dot(b - a, b - a), glm::dot(d - b, d - b), glm::dot(a - d, a - d)})));
        int i = 0;
        for (const Vec3& v : {a, b, d})
          t.c[static_cast<std::size_t>(i++)] = {{v.x, v.y, v.z}, {n.x, n.y, n.z}, {c[0], c[1], c[2], c[3]}};
        tris.push_back(t);
      }
    }
    // Grouped by block, the water's blocks after the land's, the triangles of one block from
    // the largest class down and in their authored order within one (a wall's two halves
    // share their longest edge, so they stay side by side).
    std::stable_sort(tris.begin(), tris.end(), [](const Tri& x, const Tri& y) {
      if (x.water != y.water) return y.water;
      return x.cell != y.cell ? x.cell < y.cell : x.size < y.size;
    });
    // Corners shared by the triangles of one face (a wall's two halves, made one after the
    // other) are stored once and indexed: the vertex work, done on the main thread by a
    // software rasteriser, shrinks by about a third. Looking back a few corners finds them
    // without hashing every corner of the town.
    std::vector<Corner> corners;
    std::vector<std::uint32_t> indices;
    corners.reserve(tris.size() * 2);
    indices.reserve(tris.size() * 3);
    constexpr std::size_t kLookBack = 8;
    std::size_t blockStart = 0;  // first corner of the current block
    lo = Vec3(std::numeric_limits<float>::max());
    hi = -lo;
    for (std::size_t i = 0; i < tris.size(); ++i) {
      if (i == 0 || tris[i].cell != tris[i - 1].cell || tris[i].water != tris[i - 1].water) {
        blocks.push_back({static_cast<GLint>(indices.size()), 0, Vec3(std::numeric_limits<float>::max()),
                          Vec3(-std::numeric_limits<float>::max()), 0, 0, tris[i].water});
        blockStart = corners.size();
      }
      Block& b = blocks.back();
      for (const Corner& c : tris[i].c) {
        std::size_t found = corners.size();
        for (std::size_t k = corners.size(); k > blockStart && k + kLookBack > corners.size(); --k)
          if (std::memcmp(&corners[k - 1], &c, sizeof(Corner)) == 0) {
            found = k - 1;
            break;
          }
        if (found == corners.size()) corners.push_back(c);
        indices.push_back(static_cast<std::uint32_t>(found));
        const Vec3 v{c.position[0], c.position[1], c.position[2]};
        b.lo = glm::min(b.lo, v);
        b.hi = glm::max(b.hi, v);
      }
      b.count += 3;
      for (std::size_t k = tris[i].size; k < kSizeClasses.size(); ++k) b.upTo[k] = b.count;
      lo = glm::min(lo, b.lo);
      hi = glm::max(hi, b.hi);
    }
    count = static_cast<GLsizei>(indices.size());
    findQuads(corners, indices);
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(Corner)), corners.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Corner), bufferOffset(offsetof(Corner, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Corner), bufferOffset(offsetof(Corner, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Corner), bufferOffset(offsetof(Corner, color)));
    glBindVertexArray(0);
  }
  // Faces made of two triangles one after the other (a wall, a roof), big enough to hide
  // something: one block's walls hide the blocks behind it.
  void findQuads(const std::vector<Corner>& corners, const std::vector<std::uint32_t>& indices) {
    constexpr float kMinArea = 6.0f;  // square metres; smaller faces hide little and cost a quad each
    const auto at = [&](std::uint32_t i) {
      const Corner& c = corners[i];
      return Vec3{c.position[0], c.position[1], c.position[2]};
    };
    for (Block& b : blocks) {
      b.quads = quads.size();
      const std::size_t end = static_cast<std::size_t>(b.first) + static_cast<std::size_t>(b.count);
      for (std::size_t t = static_cast<std::size_t>(b.first); t + 6 <= end; t += 3) {
        const std::array<std::uint32_t, 3> p{indices[t], indices[t + 1], indices[t + 2]};
        const std::array<std::uint32_t, 3> q{indices[t + 3], indices[t + 4], indices[t + 5]};
        // The edge of the first the second shares, and the second's own corner.
        int shared = -1;
        std::uint32_t other = 0;
        for (int e = 0; e < 3 && shared < 0; ++e) {
          const std::uint32_t u = p[static_cast<std::size_t>(e)], v = p[static_cast<std::size_t>((e + 1) % 3)];
          const bool hasU = std::find(q.begin(), q.end(), u) != q.end();
          const bool hasV = std::find(q.begin(), q.end(), v) != q.end();
          if (!hasU || !hasV) continue;
          for (std::uint32_t w : q)
            if (w != u && w != v) other = w;
          if (other != u && other != v) shared = e;
        }
        if (shared < 0) continue;
        // Corners with the same normal: one flat face (each corner keeps its face's normal).
        if (std::memcmp(corners[p[0]].normal, corners[other].normal, sizeof(Corner::normal)) != 0) continue;
        const auto e = static_cast<std::size_t>(shared);
        // The second's corner goes between the shared edge's ends: the quad then runs round.
        Quad quad{{at(p[e]), at(other), at(p[(e + 1) % 3]), at(p[(e + 2) % 3])},
                  {corners[p[0]].normal[0], corners[p[0]].normal[1], corners[p[0]].normal[2]}};
        const Vec3 a = quad.corners[0], c = quad.corners[2];
        const float area = 0.5f * glm::length(glm::cross(c - a, quad.corners[1] - quad.corners[3]));
        if (area >= kMinArea) {
          quads.push_back(quad);
          t += 3;  // the pair is used
        }
      }
      b.quadsEnd = quads.size();
    }
  }
  ~Gpu() {
    glDeleteBuffers(1, &ibo);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
  }
  Gpu(const Gpu&) = delete;
  Gpu& operator=(const Gpu&) = delete;
};

void StaticMeshRenderer::Program::build(const char* fragmentSource, const char* what) {
  id = buildProgram(kVs, fragmentSource, what);
  lighting.find(id);
  model = glGetUniformLocation(id, "uModel");
  normal = glGetUniformLocation(id, "uNormalMat");
}

StaticMeshRenderer::StaticMeshRenderer() {
  land_.build(kFs, "static mesh");
  water_.build(kWaterFs, "water");
}

StaticMeshRenderer::~StaticMeshRenderer() {
  meshes_.clear();
  glDeleteProgram(land_.id);
  glDeleteProgram(water_.id);
}

std::vector<BlockRun> blockRuns(const std::vector<BlockInView>& blocks) {
  std::vector<BlockRun> runs;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const BlockInView& b = blocks[i];
    if (!b.shown) continue;
    if (!runs.empty() && runs.back().to == i && runs.back().water == b.water && blocks[i - 1].whole) {
      runs.back().to = i + 1;
      runs.back().distance = std::min(runs.back().distance, b.distance);
    } else {
      runs.push_back({i, i + 1, b.water, b.distance});
    }
  }
  return runs;
}

namespace {
// World bounds of an object-space box.
void worldBox(const Mat4& model, const Vec3& lo, const Vec3& hi, Vec3& outLo, Vec3& outHi) {
  outLo = Vec3(std::numeric_limits<float>::max());
  outHi = -outLo;
  for (int i = 0; i < 8; ++i) {
    const Vec3 c{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    const Vec3 w = Vec3(model * Vec4(c, 1));
    outLo = glm::min(outLo, w);
    outHi = glm::max(outHi, w);
  }
}
}  // namespace

StaticMeshRenderer::Stats StaticMeshRenderer::draw(const engine::World& world, const Lighting& light,
                                                   float pixelSpread) {
  prepare(world, light, pixelSpread);
  return submit(light);
}

bool StaticMeshRenderer::hides(const Vec3& lo, const Vec3& hi) const { return pictured_ && occlusion_.hides(lo, hi); }

void StaticMeshRenderer::prepare(const engine::World& world, const Lighting& light, float pixelSpread) {
  Stats& stats = stats_;
  stats = {};
  visible_.clear();
  pictured_ = false;
  for (auto it = meshes_.begin(); it != meshes_.end();)
    it = it->second->alive.expired() || !*it->second->alive.lock() ? meshes_.erase(it) : std::next(it);
  const auto list = world.componentsOf<engine::StaticMesh>();
  if (list.empty()) return;
  const float fogLimit = light.fogHidesBeyond();
  // Every block in view and nearer than the fog, with its world box.
  struct Candidate {
    const Gpu* gpu;
    std::size_t block;
    Vec3 lo, hi;
    float distance;
    bool shown;
  };
  std::vector<Candidate> candidates;
  struct Placed {
    const Gpu* gpu;
    Mat4 model;
    float scale;           // the most it stretches a length
    std::size_t from, to;  // its blocks' range in candidates
  };
  std::vector<Placed> placed;
  for (const engine::StaticMesh* sm : list) {
    if (sm->destroyed() || !sm->isActiveAndEnabled()) continue;
    auto& slot = meshes_[sm];
    if (!slot) {
      slot = std::make_unique<Gpu>(*sm);
      slot->alive = sm->aliveToken();
    }
    Gpu& g = *slot;
    if (g.empty) continue;
    const Mat4 model = sm->transform().localToWorld();
    Vec3 lo, hi;
    worldBox(model, g.lo, g.hi, lo, hi);
    if (outside(light.viewProj, lo, hi) || glm::length(glm::clamp(light.camPos, lo, hi) - light.camPos) > fogLimit) {
      ++stats.culled;
      continue;
    }
    if (!g.uploaded) g.upload(*sm);
    if (g.count == 0) continue;
    const std::size_t from = candidates.size();
    for (std::size_t i = 0; i < g.blocks.size(); ++i) {
      const Gpu::Block& b = g.blocks[i];
      worldBox(model, b.lo, b.hi, lo, hi);
      // From the camera to the nearest point of the box: the ground the camera stands on comes first.
      const float distance = glm::length(glm::clamp(light.camPos, lo, hi) - light.camPos);
      const bool shown = distance <= fogLimit && !outside(light.viewProj, lo, hi);
      candidates.push_back({&g, i, lo, hi, distance, shown});
    }
    const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2])),
                                  std::numeric_limits<float>::min()});
    placed.push_back({&g, model, scale, from, candidates.size()});
  }
  if (hideBehindWalls_ && !candidates.empty()) {
    pictured_ = true;
    // The walls of the blocks near the camera go into the picture; then every block in view
    // is tested against it (a block's own walls never hide it: they lie inside its box).
    occlusion_.begin(light.viewProj);
    for (const Placed& p : placed) {
      const Mat4 toClip = light.viewProj * p.model;
      const Vec3 eye = Vec3(glm::inverse(p.model) * Vec4(light.camPos, 1));
      for (std::size_t c = p.from; c < p.to; ++c) {
        if (!candidates[c].shown || candidates[c].distance > kWallsNearerThan) continue;
        const Gpu::Block& b = p.gpu->blocks[candidates[c].block];
        for (std::size_t q = b.quads; q < b.quadsEnd; ++q) {
          const Gpu::Quad& quad = p.gpu->quads[q];
          // Seen from behind a face is not drawn, so hides nothing.
          if (glm::dot(quad.normal, eye - quad.corners[0]) > 0) occlusion_.addQuad(toClip, quad.corners);
        }
      }
    }
    for (Candidate& c : candidates)
      if (c.shown && occlusion_.hides(c.lo, c.hi)) {
        c.shown = false;
        ++stats.hidden;
      }
  }

  std::vector<Visible>& visible = visible_;
  std::vector<BlockInView> seen;
  std::vector<GLsizei> counts;  // the indices each block draws
  for (const Placed& p : placed) {
    const Gpu& g = *p.gpu;
    seen.clear();
    counts.assign(p.to - p.from, 0);
    for (std::size_t i = p.from; i < p.to; ++i) {
      const Candidate& c = candidates[i];
      const Gpu::Block& b = g.blocks[c.block];
      counts[i - p.from] = b.countFor(c.distance * pixelSpread / p.scale);
      seen.push_back({c.shown, b.water, c.distance, counts[i - p.from] == b.count});
      if (!c.shown)
        ++stats.culled;
      else
        stats.tooSmall += (b.count - counts[i - p.from]) / 3;
    }
    for (const BlockRun& run : blockRuns(seen)) {
      const Gpu::Block& first = g.blocks[candidates[p.from + run.from].block];
      const Gpu::Block& last = g.blocks[candidates[p.from + run.to - 1].block];
      visible.push_back(
          {&g, first.first, last.first + counts[run.to - 1] - first.first, p.model, run.distance, run.water});
    }
  }
  // Nearest first: a software rasteriser then shades each pixel about once, the depth test
  // turning away what lies behind.
  std::stable_sort(visible.begin(), visible.end(),
                   [](const Visible& a, const Visible& b) { return a.distance < b.distance; });
}

StaticMeshRenderer::Stats StaticMeshRenderer::submit(const Lighting& light) {
  Stats stats = stats_;
  if (visible_.empty()) return stats;
  // The land first, nearest first; then the water, which lies low and flat and is mostly
  // turned away by the depth test where the land in front of it was drawn.
  for (const bool water : {false, true}) {
    const Program& program = water ? water_ : land_;
    bool used = false;
    const Gpu* bound = nullptr;
    for (const Visible& v : visible_) {
      if (v.water != water) continue;
      if (!used) {
        glUseProgram(program.id);
        program.lighting.set(light);
        used = true;
      }
      if (v.gpu != bound) {
        glUniformMatrix4fv(program.model, 1, GL_FALSE, glm::value_ptr(v.model));
        const glm::mat3 nm = normalMatrix(v.model);
        glUniformMatrix3fv(program.normal, 1, GL_FALSE, glm::value_ptr(nm));
        glFrontFace(glm::determinant(glm::mat3(v.model)) < 0 ? GL_CCW : GL_CW);
        glBindVertexArray(v.gpu->vao);
        bound = v.gpu;
      }
      glDrawElements(GL_TRIANGLES, v.count, GL_UNSIGNED_INT,
                     bufferOffset(static_cast<std::size_t>(v.first) * sizeof(std::uint32_t)));
      ++stats.drawn;
      stats.triangles += v.count / 3;
    }
  }
  glBindVertexArray(0);
  return stats;
}

}  // namespace frontend
