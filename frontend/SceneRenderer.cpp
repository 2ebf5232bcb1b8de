#include "frontend/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>

#include "engine/Looks.h"
#include "engine/World.h"
#include "frontend/Gl.h"
#include "frontend/Meshes.h"
#include "frontend/StaticMeshRenderer.h"

namespace frontend {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

namespace {

const char* const kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  gl_Position = uViewProj * w;
}
)";

const char* const kMeshFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uSunDir;     // the way the sunlight travels
uniform vec3 uSunColor;   // colour times intensity
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
uniform float uAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uCamPos;
uniform float uEmission;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  float sun = max(dot(n, -uSunDir), 0.0);
  vec3 ambient = mix(uSkyBottom, uSkyTop, n.y * 0.5 + 0.5) * uAmbient;
  vec3 lit = mix(uColor.rgb * (ambient + uSunColor * sun), uColor.rgb, uEmission);
  float d = length(vWorld - uCamPos) * uFogDensity;
  float keep = exp(-d * d);
  fragColor = vec4(mix(uFogColor, lit, keep), uColor.a);
}
)";

// One triangle over the whole screen; the view ray gives the sky's colour.
const char* const kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vNdc = p;
  // On the far plane: drawn after the opaque meshes, it shades only the pixels they left.
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFs = R"(#version 330 core
in vec2 vNdc;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec2 uTan;        // tan of the half field of view, across and up
uniform vec3 uTop;
uniform vec3 uBottom;
uniform vec3 uFogColor;
uniform float uHaze;      // 0..1, how much fog hides the horizon
out vec4 fragColor;
void main() {
  vec3 dir = normalize(uForward + uRight * vNdc.x * uTan.x + uUp * vNdc.y * uTan.y);
  float e = dir.y;
  vec3 c = e > 0.0 ? mix(uBottom, uTop, pow(e, 0.6)) : uBottom * (1.0 + 0.4 * e);
  c = mix(c, uFogColor, uHaze * (1.0 - smoothstep(0.0, 0.35, abs(e))));
  fragColor = vec4(c, 1.0);
}
)";

// A soft round glow; additive, so overlapping flares brighten each other.
const char* const kFlareVs = R"(#version 330 core
uniform vec3 uCenter;     // ndc x, y, depth
uniform vec2 uHalfSize;   // ndc
out vec2 vUv;
void main() {
  vec2 corner = vec2((gl_VertexID & 1) == 1 ? 1.0 : -1.0, (gl_VertexID & 2) == 2 ? 1.0 : -1.0);
  vUv = corner;
  gl_Position = vec4(uCenter.xy + corner * uHalfSize, uCenter.z, 1.0);
}
)";

const char* const kFlareFs = R"(#version 330 core
in vec2 vUv;
uniform vec3 uColor;
uniform float uRing;      // 0: a glow, 1: a thin halo ring
out vec4 fragColor;
void main() {
  float r = length(vUv);
  float glow = exp(-r * r * 6.0) + 0.25 * exp(-r * r * 40.0);
  float ring = exp(-pow((r - 0.8) * 14.0, 2.0)) * 0.5;
  float a = mix(glow, ring, uRing) * (1.0 - smoothstep(0.9, 1.0, r));
  fragColor = vec4(uColor * a, 1.0);
}
)";

GLint loc(unsigned program, const char* name) { return glGetUniformLocation(program, name); }
void setVec3(unsigned p, const char* n, const Vec3& v) { glUniform3f(loc(p, n), v.x, v.y, v.z); }
Vec3 rgb(const engine::Color& c) { return {c.r, c.g, c.b}; }

// GL takes offsets into the bound buffer in a pointer's clothing.
const void* bufferOffset(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr): the GL API's own form
}

}  // namespace

unsigned buildProgram(const char* vs, const char* fs, const char* what) {
  auto compile = [what](GLenum type, const char* source) {
    // One source for both builds: its own version line gives way to the build's.
    std::string text = source;
    if (text.rfind("#version", 0) == 0) text.erase(0, text.find('\n'));
    text = std::string(kGlslVersion) + text;
    const char* src = text.c_str();
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      glGetShaderInfoLog(s, sizeof log, nullptr, log);
      glDeleteShader(s);
      throw std::runtime_error(std::string("the ") + what + " shader does not compile: " + log);
    }
    return s;
  };
  const GLuint v = compile(GL_VERTEX_SHADER, vs);
  const GLuint f = compile(GL_FRAGMENT_SHADER, fs);
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    throw std::runtime_error(std::string("the ") + what + " shader does not link: " + log);
  }
  return p;
}

struct SceneRenderer::GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::vector<MeshPart> parts;
  Vec3 centre{0, 0, 0};
  explicit GpuMesh(const MeshData& d) : parts(d.parts) {
    for (const auto& v : d.vertices) centre += v.position;
    if (!d.vertices.empty()) centre /= static_cast<float>(d.vertices.size());
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(Vertex)), d.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(std::uint32_t)),
                 d.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), bufferOffset(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), bufferOffset(offsetof(Vertex, normal)));
    glBindVertexArray(0);
  }
  ~GpuMesh() {
    glDeleteBuffers(1, &ibo);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
  }
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;
};

// The sun may be hidden behind a building: an occlusion query, read a frame later so that
// the pipeline never waits, fades the flare out and in.
struct SceneRenderer::Flare {
  GLuint query = 0;
  bool pending = false;
  float visible = 1;
  float target = 1;
  std::weak_ptr<bool> alive;
  Flare() { glGenQueries(1, &query); }
  ~Flare() { glDeleteQueries(1, &query); }
  Flare(const Flare&) = delete;
  Flare& operator=(const Flare&) = delete;
};

SceneRenderer::SceneRenderer() {
  meshProgram_ = buildProgram(kMeshVs, kMeshFs, "mesh");
  skyProgram_ = buildProgram(kSkyVs, kSkyFs, "sky");
  flareProgram_ = buildProgram(kFlareVs, kFlareFs, "lens flare");
  statics_ = std::make_unique<StaticMeshRenderer>();
  glGenVertexArrays(1, &emptyVao_);
  for (const auto& name : engine::MeshName::known()) meshes_[name] = std::make_unique<GpuMesh>(buildMesh(name));
}

SceneRenderer::~SceneRenderer() {
  meshes_.clear();
  flares_.clear();
  statics_.reset();
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteProgram(meshProgram_);
  glDeleteProgram(skyProgram_);
  glDeleteProgram(flareProgram_);
}

void SceneRenderer::draw(const engine::World& world, int width, int height) {
  stats_ = {};
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const engine::Camera* cam = engine::render::activeCamera(world);
  if (cam == nullptr || width <= 0 || height <= 0) {
    // Menus without a camera still draw their canvases over this.
    glClearColor(0.04f, 0.05f, 0.07f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  stats_.camera = true;

  engine::Sky defaults;
  const engine::Sky* skyP = engine::render::sky(world);
  const engine::Sky& sky = skyP ? *skyP : defaults;
  const engine::Light* sun = engine::render::sun(world);
  const Vec3 sunDir = sun ? glm::normalize(sun->transform().forward()) : glm::normalize(Vec3(-0.3f, -1.0f, 0.6f));
  const Vec3 sunColor = sun ? rgb(sun->color) * sun->intensity : Vec3(1.0f);

  const engine::Transform& ct = cam->transform();
  const Vec3 camPos = ct.position();
  const engine::Quat camRot = ct.rotation();
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const float nearClip = std::max(cam->nearClipPlane, 0.001f);
  const float farClip = std::max(cam->farClipPlane, nearClip * 2);
  const float fov = std::clamp(cam->fieldOfView, 1.0f, 179.0f) * engine::math::kDeg2Rad;
  // The engine looks down +Z; GL's eye space looks down -Z, so the view mirrors Z.
  const Mat4 camWorld = glm::translate(Mat4(1), camPos) * glm::mat4_cast(camRot);
  const Mat4 view = glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(camWorld);
  const Mat4 proj = glm::perspective(fov, aspect, nearClip, farClip);
  const Mat4 viewProj = proj * view;

  glClearColor(sky.bottom.r, sky.bottom.g, sky.bottom.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Meshes.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glUseProgram(meshProgram_);
  glUniformMatrix4fv(loc(meshProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  setVec3(meshProgram_, "uSunDir", sunDir);
  setVec3(meshProgram_, "uSunColor", sunColor);
  setVec3(meshProgram_, "uSkyTop", rgb(sky.top));
  setVec3(meshProgram_, "uSkyBottom", rgb(sky.bottom));
  glUniform1f(loc(meshProgram_, "uAmbient"), std::max(sky.ambientIntensity, 0.0f));
  setVec3(meshProgram_, "uFogColor", rgb(sky.fogColor));
  glUniform1f(loc(meshProgram_, "uFogDensity"), std::max(sky.fogDensity, 0.0f));
  setVec3(meshProgram_, "uCamPos", camPos);
  const GLint uModel = loc(meshProgram_, "uModel");
  const GLint uNormal = loc(meshProgram_, "uNormalMat");
  const GLint uColor = loc(meshProgram_, "uColor");
  const GLint uEmission = loc(meshProgram_, "uEmission");
  float emissionSet = -1;

  struct Item {
    const GpuMesh* mesh;
    Mat4 model;
    float distance;
    std::size_t part;
    engine::Color color;
    float emission;
  };
  std::vector<Item> transparent;
  const GpuMesh* bound = nullptr;
  GLenum frontFace = GL_CW;
  glFrontFace(GL_CW);
  auto drawItem = [&](const GpuMesh& m, const Mat4& model, std::size_t part, const engine::Color& c, float emission) {
    if (bound != &m) {
      glBindVertexArray(m.vao);
      bound = &m;
    }
    glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(model));
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix3fv(uNormal, 1, GL_FALSE, glm::value_ptr(nm));
    glUniform4f(uColor, c.r, c.g, c.b, c.a);
    if (emission != emissionSet) {
      glUniform1f(uEmission, emission);
      emissionSet = emission;
    }
    // The view mirrors Z, so outward faces come out clockwise; a mirrored object flips again.
    // Set only on a change: a state change costs a software rasteriser more than the draw.
    const GLenum front = glm::determinant(glm::mat3(model)) < 0 ? GL_CCW : GL_CW;
    if (front != frontFace) {
      glFrontFace(front);
      frontFace = front;
    }
    const MeshPart& p = m.parts[part];
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(p.count), GL_UNSIGNED_INT,
                   bufferOffset(static_cast<std::size_t>(p.first) * sizeof(std::uint32_t)));
    ++stats_.drawCalls;
  };

  for (const engine::MeshRenderer* mr : world.findObjectsOfType<engine::MeshRenderer>()) {
    if (!mr->enabled()) continue;
    auto it = meshes_.find(mr->mesh.value);
    if (it == meshes_.end() || it->second->parts.empty()) continue;
    const GpuMesh& m = *it->second;
    const Mat4 model = mr->transform().localToWorld();
    ++stats_.meshes;
    const float distance = glm::length(Vec3(model * Vec4(m.centre, 1)) - camPos);
    const bool person = mr->mesh.value == "person";
    const float swing = person ? gait_.swing(mr->gameObject()) : 0.0f;
    for (std::size_t i = 0; i < m.parts.size(); ++i) {
      const bool authored = i < mr->materials.size();
      const engine::Color c = authored ? mr->materials[i].color : m.parts[i].color;
      const float emission = authored ? std::clamp(mr->materials[i].emission, 0.0f, 1.0f) : 0.0f;
      const Mat4 partModel = person ? PersonGait::partModel(model, i, swing) : model;
      if (authored && mr->materials[i].transparent) {
        if (c.a > 0.001f) transparent.push_back({&m, partModel, distance, i, c, emission});
      } else {
        drawItem(m, partModel, i, {c.r, c.g, c.b, 1}, emission);
      }
    }
  }

  // The town's static scenery, lit alike.
  {
    const Lighting light{viewProj,
                         camPos,
                         sunDir,
                         sunColor,
                         rgb(sky.top),
                         rgb(sky.bottom),
                         std::max(sky.ambientIntensity, 0.0f),
                         rgb(sky.fogColor),
                         std::max(sky.fogDensity, 0.0f)};
    const StaticMeshRenderer::Stats s = statics_->draw(world, light);
    stats_.meshes += s.drawn;
    stats_.drawCalls += s.drawn;
    glFrontFace(frontFace);
    bound = nullptr;
  }

  // Sky, where no opaque mesh was drawn.
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(skyProgram_);
  setVec3(skyProgram_, "uRight", camRot * engine::math::right());
  setVec3(skyProgram_, "uUp", camRot * engine::math::up());
  setVec3(skyProgram_, "uForward", camRot * engine::math::forward());
  const float tanY = std::tan(fov / 2);
  glUniform2f(loc(skyProgram_, "uTan"), tanY * aspect, tanY);
  setVec3(skyProgram_, "uTop", rgb(sky.top));
  setVec3(skyProgram_, "uBottom", rgb(sky.bottom));
  setVec3(skyProgram_, "uFogColor", rgb(sky.fogColor));
  glUniform1f(loc(skyProgram_, "uHaze"), std::clamp(sky.fogDensity * 150.0f, 0.0f, 1.0f));
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);

  glEnable(GL_CULL_FACE);
  glUseProgram(meshProgram_);
  bound = nullptr;
  emissionSet = -1;
  if (!transparent.empty()) {
    // Farthest first; the parts of one object keep their mesh order.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Item& a, const Item& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Item& t : transparent) drawItem(*t.mesh, t.model, t.part, t.color, t.emission);
    glDepthMask(GL_TRUE);
  }
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);

  drawFlares(world, viewProj, camPos, sunDir, farClip, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
}

void SceneRenderer::drawFlares(const engine::World& world, const Mat4& viewProj, const Vec3& camPos, const Vec3& sunDir,
                               float farClip, int width, int height) {
  // Forget the flares of destroyed components.
  for (auto it = flares_.begin(); it != flares_.end();)
    it = it->second->alive.expired() || !*it->second->alive.lock() ? flares_.erase(it) : std::next(it);

  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  glUseProgram(flareProgram_);
  glBindVertexArray(emptyVao_);
  for (const engine::LensFlare* lf : world.findObjectsOfType<engine::LensFlare>()) {
    if (!lf->enabled() || lf->brightness <= 0) continue;
    auto& slot = flares_[lf];
    if (!slot) {
      slot = std::make_unique<Flare>();
      slot->alive = lf->aliveToken();
    }
    Flare& f = *slot;
    // On the sun's object the flare sits in the sky, just inside the far plane.
    const bool isSun = lf->gameObject().GetComponent<engine::Light>() != nullptr;
    const Vec3 at = isSun ? camPos - sunDir * (farClip * 0.95f) : lf->transform().position();
    const Vec4 clip = viewProj * Vec4(at, 1);
    if (clip.w <= 0) continue;
    const Vec3 ndc = Vec3(clip) / clip.w;
    if (std::abs(ndc.x) > 1.3f || std::abs(ndc.y) > 1.3f || ndc.z > 1) continue;

    if (f.pending) {
      GLuint ready = 0;
      glGetQueryObjectuiv(f.query, GL_QUERY_RESULT_AVAILABLE, &ready);
      if (ready) {
        GLuint samples = 0;
        glGetQueryObjectuiv(f.query, GL_QUERY_RESULT, &samples);
        f.target = samples > 0 ? 1.0f : 0.0f;
        f.pending = false;
      }
    }
    f.visible += (f.target - f.visible) * 0.25f;
    if (!f.pending) {
      // A small probe at the source, depth-tested against the scene, counts what shows.
      glEnable(GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glUniform3f(loc(flareProgram_, "uCenter"), ndc.x, ndc.y, ndc.z);
      glUniform2f(loc(flareProgram_, "uHalfSize"), 3.0f / static_cast<float>(width), 3.0f / static_cast<float>(height));
      glBeginQuery(GL_ANY_SAMPLES_PASSED, f.query);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
      glEndQuery(GL_ANY_SAMPLES_PASSED);
      f.pending = true;
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    if (f.visible < 0.01f) continue;

    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    const Vec3 color = rgb(lf->color) * (std::min(lf->brightness, 4.0f) * f.visible);
    // The glow at the source, then ghosts along the line through the screen's centre.
    struct Sprite {
      float along, size, strength, ring;
    };
    static const Sprite kSprites[] = {
        {0.0f, 0.30f, 0.9f, 0},   {0.0f, 0.12f, 0.6f, 1},  {0.6f, 0.05f, 0.25f, 0},
        {1.25f, 0.09f, 0.18f, 1}, {1.6f, 0.04f, 0.22f, 0},
    };
    for (const Sprite& s : kSprites) {
      const float x = ndc.x * (1 - s.along);
      const float y = ndc.y * (1 - s.along);
      const float half = s.size * std::sqrt(std::max(lf->brightness, 0.1f));
      glUniform3f(loc(flareProgram_, "uCenter"), x, y, 0);
      glUniform2f(loc(flareProgram_, "uHalfSize"), half / aspect, half);
      const Vec3 c = color * s.strength;
      glUniform3f(loc(flareProgram_, "uColor"), c.x, c.y, c.z);
      glUniform1f(loc(flareProgram_, "uRing"), s.ring);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glDisable(GL_BLEND);
  }
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace frontend
