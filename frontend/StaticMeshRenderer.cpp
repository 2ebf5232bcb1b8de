#include "frontend/StaticMeshRenderer.h"

#include <algorithm>
#include <array>
#include <cstddef>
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

const char* const kVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;   // rgb, pattern in a
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vColor;
flat out int vPattern;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  vColor = aColor.rgb;
  vPattern = int(aColor.a * 255.0 + 0.5);
  gl_Position = uViewProj * w;
}
)";

// Lit as the other meshes are (sun, sky ambient, fog), with two patterns drawn instead of
// modelled: rows of windows on walls, and ripples on water.
const char* const kFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec3 vColor;
flat in int vPattern;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
uniform float uAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uCamPos;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  vec3 base = vColor;
  if (vPattern == 1 && abs(n.y) < 0.3) {
    vec2 t = normalize(vec2(-n.z, n.x));
    float u = dot(vWorld.xz, t);
    float fu = fract(u / 3.2);
    float fv = fract((vWorld.y - 0.4) / 3.0);
    if (vWorld.y > 1.3 && fu > 0.2 && fu < 0.8 && fv > 0.28 && fv < 0.82) {
      base = mix(vec3(0.16, 0.24, 0.33), vec3(0.52, 0.66, 0.78), smoothstep(0.3, 0.8, fv));
    } else if (vWorld.y > 1.3 && fu > 0.16 && fu < 0.84 && fv > 0.22 && fv < 0.88) {
      base = vec3(0.93, 0.92, 0.88);  // the frame
    }
  } else if (vPattern == 2) {
    float r = sin(vWorld.x * 0.9 + sin(vWorld.z * 0.3) * 2.0) * sin(vWorld.z * 0.7);
    base = mix(base, vec3(0.75, 0.88, 0.95), smoothstep(0.7, 1.0, r) * 0.5);
  }
  float sun = max(dot(n, -uSunDir), 0.0);
  vec3 ambient = mix(uSkyBottom, uSkyTop, n.y * 0.5 + 0.5) * uAmbient;
  vec3 lit = base * (ambient + uSunColor * sun);
  float d = length(vWorld - uCamPos) * uFogDensity;
  float keep = exp(-d * d);
  fragColor = vec4(mix(uFogColor, lit, keep), 1.0);
}
)";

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

struct StaticMeshRenderer::Gpu {
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
  Vec3 lo{0}, hi{0};  // bounds in the object's space
  std::weak_ptr<bool> alive;

  explicit Gpu(const engine::StaticMesh& m) {
    std::vector<Corner> corners;
    corners.reserve(m.triangles.size());
    lo = Vec3(std::numeric_limits<float>::max());
    hi = -lo;
    const bool ok = m.problem().empty();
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
        for (const Vec3& v : {a, b, d}) {
          corners.push_back({{v.x, v.y, v.z}, {n.x, n.y, n.z}, {c[0], c[1], c[2], c[3]}});
          lo = glm::min(lo, v);
          hi = glm::max(hi, v);
        }
      }
    }
    count = static_cast<GLsizei>(corners.size());
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(Corner)), corners.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Corner), bufferOffset(offsetof(Corner, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Corner), bufferOffset(offsetof(Corner, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Corner), bufferOffset(offsetof(Corner, color)));
    glBindVertexArray(0);
  }
  ~Gpu() {
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
  }
  Gpu(const Gpu&) = delete;
  Gpu& operator=(const Gpu&) = delete;
};

StaticMeshRenderer::StaticMeshRenderer() { program_ = buildProgram(kVs, kFs, "static mesh"); }

StaticMeshRenderer::~StaticMeshRenderer() {
  meshes_.clear();
  glDeleteProgram(program_);
}

StaticMeshRenderer::Stats StaticMeshRenderer::draw(const engine::World& world, const Lighting& light) {
  Stats stats;
  for (auto it = meshes_.begin(); it != meshes_.end();)
    it = it->second->alive.expired() || !*it->second->alive.lock() ? meshes_.erase(it) : std::next(it);
  const auto list = world.findObjectsOfType<engine::StaticMesh>();
  if (list.empty()) return stats;

  glUseProgram(program_);
  auto loc = [this](const char* n) { return glGetUniformLocation(program_, n); };
  auto vec3 = [&](const char* n, const Vec3& v) { glUniform3f(loc(n), v.x, v.y, v.z); };
  glUniformMatrix4fv(loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(light.viewProj));
  vec3("uSunDir", light.sunDir);
  vec3("uSunColor", light.sunColor);
  vec3("uSkyTop", light.skyTop);
  vec3("uSkyBottom", light.skyBottom);
  glUniform1f(loc("uAmbient"), light.ambient);
  vec3("uFogColor", light.fogColor);
  glUniform1f(loc("uFogDensity"), light.fogDensity);
  vec3("uCamPos", light.camPos);
  const GLint uModel = loc("uModel"), uNormal = loc("uNormalMat");

  // Nearest first: a software rasteriser then shades each pixel about once, the depth test
  // turning away what lies behind.
  struct Visible {
    const Gpu* gpu;
    Mat4 model;
    float distance;
  };
  std::vector<Visible> visible;
  visible.reserve(list.size());
  for (const engine::StaticMesh* sm : list) {
    if (!sm->enabled()) continue;
    auto& slot = meshes_[sm];
    if (!slot) {
      slot = std::make_unique<Gpu>(*sm);
      slot->alive = sm->aliveToken();
    }
    const Gpu& g = *slot;
    if (g.count == 0) continue;
    const Mat4 model = sm->transform().localToWorld();
    // World bounds of the object-space box: enough for static scenery's culling.
    Vec3 lo(std::numeric_limits<float>::max()), hi = -lo;
    for (int i = 0; i < 8; ++i) {
      const Vec3 c{i & 1 ? g.hi.x : g.lo.x, i & 2 ? g.hi.y : g.lo.y, i & 4 ? g.hi.z : g.lo.z};
      const Vec3 w = Vec3(model * Vec4(c, 1));
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
    if (outside(light.viewProj, lo, hi)) {
      ++stats.culled;
      continue;
    }
    // From the camera to the nearest point of the box: a big ground mesh the camera stands
    // on comes first.
    visible.push_back({&g, model, glm::length(glm::clamp(light.camPos, lo, hi) - light.camPos)});
  }
  std::stable_sort(visible.begin(), visible.end(),
                   [](const Visible& a, const Visible& b) { return a.distance < b.distance; });
  for (const Visible& v : visible) {
    glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(v.model));
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(v.model)));
    glUniformMatrix3fv(uNormal, 1, GL_FALSE, glm::value_ptr(nm));
    glFrontFace(glm::determinant(glm::mat3(v.model)) < 0 ? GL_CCW : GL_CW);
    glBindVertexArray(v.gpu->vao);
    glDrawArrays(GL_TRIANGLES, 0, v.gpu->count);
    ++stats.drawn;
    stats.triangles += v.gpu->count / 3;
  }
  glBindVertexArray(0);
  return stats;
}

}  // namespace frontend
