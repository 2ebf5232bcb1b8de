#include "frontend/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>

#include "engine/Looks.h"
#include "engine/World.h"
#include "frontend/Gl.h"
#include "frontend/Lighting.h"
#include "frontend/Meshes.h"
#include "frontend/StaticMeshRenderer.h"

namespace frontend {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

namespace {

// One normal per face: the lit colour is the same at every corner of a triangle, so it is
// worked out per corner and passed on flat, and a pixel only blends in the fog.
const char* const kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uColor;
uniform float uEmission;
#include "lighting"
out vec3 vWorld;
flat out vec3 vLit;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vec3 n = normalize(uNormalMat * aNormal);
  vLit = mix(uColor.rgb * sunAndSky(n), uColor.rgb, uEmission);
  gl_Position = uViewProj * w;
}
)";

const char* const kMeshFs = R"(#version 330 core
in vec3 vWorld;
flat in vec3 vLit;
uniform vec4 uColor;
#include "lighting"
out vec4 fragColor;
void main() { fragColor = vec4(fogged(vLit, clearness(vWorld)), uColor.a); }
)";

// One triangle over the whole screen; the view ray gives the sky's colour. The ray is made
// per corner: it is linear across the screen, so the interpolation gives it exactly and
// each pixel only normalises it.
const char* const kSkyVs = R"(#version 330 core
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec2 uTan;        // tan of the half field of view, across and up
out vec3 vDir;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vDir = uForward + uRight * p.x * uTan.x + uUp * p.y * uTan.y;
  // On the far plane: drawn after the opaque meshes, it shades only the pixels they left.
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFs = R"(#version 330 core
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform vec3 uFogColor;
uniform float uHaze;      // 0..1, how much fog hides the horizon
out vec4 fragColor;
void main() {
  float e = normalize(vDir).y;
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
    // The lighting both mesh shaders share is written once.
    const std::string include = "#include \"lighting\"";
    if (const auto at = text.find(include); at != std::string::npos) text.replace(at, include.size(), kLightingGlsl);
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
  float radius = 0;  // about the centre, in the mesh's own space
  explicit GpuMesh(const MeshData& d) : parts(d.parts) {
    for (const auto& v : d.vertices) centre += v.position;
    if (!d.vertices.empty()) centre /= static_cast<float>(d.vertices.size());
    for (const auto& v : d.vertices) radius = std::max(radius, glm::length(v.position - centre));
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
  meshLighting_.find(meshProgram_);
  uModel_ = loc(meshProgram_, "uModel");
  uNormal_ = loc(meshProgram_, "uNormalMat");
  uColor_ = loc(meshProgram_, "uColor");
  uEmission_ = loc(meshProgram_, "uEmission");
  flareCenter_ = loc(flareProgram_, "uCenter");
  flareHalfSize_ = loc(flareProgram_, "uHalfSize");
  flareColor_ = loc(flareProgram_, "uColor");
  flareRing_ = loc(flareProgram_, "uRing");
  statics_ = std::make_unique<StaticMeshRenderer>();
  glGenVertexArrays(1, &emptyVao_);
  // In the order of MeshName::known(), so that a mesh renderer's name index finds its mesh.
  for (const auto& name : engine::MeshName::known()) meshes_.push_back(std::make_unique<GpuMesh>(buildMesh(name)));
  engine::MeshName person;
  person.value = "person";
  personIndex_ = person.index();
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
  View view;
  if (!beginFrame(world, width, height, view)) return;
  collectMeshes(world, view);
  drawOpaque(view);
  drawStatics(view);
  drawSky(view);
  drawTransparent(view);
  drawFlares(world, view.light.viewProj, view.light.camPos, view.light.sunDir, view.farClip, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
}

// Clears the target; false when there is nothing to draw it from (no camera: a menu).
bool SceneRenderer::beginFrame(const engine::World& world, int width, int height, View& v) {
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const engine::Camera* cam = engine::render::activeCamera(world);
  if (cam == nullptr || width <= 0 || height <= 0) {
    // Menus without a camera still draw their canvases over this.
    glClearColor(0.04f, 0.05f, 0.07f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return false;
  }
  stats_.camera = true;

  static const engine::Sky defaults;
  const engine::Sky* skyP = engine::render::sky(world);
  v.sky = skyP ? skyP : &defaults;
  const engine::Light* sun = engine::render::sun(world);
  const engine::Transform& ct = cam->transform();
  v.camRot = ct.rotation();
  v.aspect = static_cast<float>(width) / static_cast<float>(height);
  const float nearClip = std::max(cam->nearClipPlane, 0.001f);
  v.farClip = std::max(cam->farClipPlane, nearClip * 2);
  v.fov = std::clamp(cam->fieldOfView, 1.0f, 179.0f) * engine::math::kDeg2Rad;
  v.pixelSpread = 2 * std::tan(v.fov / 2) / static_cast<float>(height);
  // The engine looks down +Z; GL's eye space looks down -Z, so the view mirrors Z. The
  // camera's pose is a rotation and a position: its inverse is the transposed rotation.
  const Vec3 camPos = ct.position();
  const Mat4 invRot = glm::mat4_cast(glm::conjugate(v.camRot));
  const Mat4 view = glm::scale(Mat4(1), Vec3(1, 1, -1)) * invRot * glm::translate(Mat4(1), -camPos);
  const Mat4 proj = glm::perspective(v.fov, v.aspect, nearClip, v.farClip);

  Lighting& l = v.light;
  l.viewProj = proj * view;
  l.camPos = camPos;
  l.sunDir = sun ? glm::normalize(sun->transform().forward()) : glm::normalize(Vec3(-0.3f, -1.0f, 0.6f));
  l.sunColor = sun ? rgb(sun->color) * sun->intensity : Vec3(1.0f);
  l.skyTop = rgb(v.sky->top);
  l.skyBottom = rgb(v.sky->bottom);
  l.ambient = std::max(v.sky->ambientIntensity, 0.0f);
  l.fogColor = rgb(v.sky->fogColor);
  l.fogDensity = std::max(v.sky->fogDensity, 0.0f);
  v.fogLimit = l.fogHidesBeyond();
  // The view's planes, normalised so that a sphere's radius can be set against them.
  const Mat4 m = glm::transpose(l.viewProj);
  const Vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
  for (int i = 0; i < 6; ++i) v.planes[i] = planes[i] / glm::length(Vec3(planes[i]));

  glClearColor(v.sky->bottom.r, v.sky->bottom.g, v.sky->bottom.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return true;
}

// The mesh renderers in view and nearer than the fog hides, opaque parts nearest first and
// see-through ones farthest first.
void SceneRenderer::collectMeshes(const engine::World& world, const View& v) {
  opaque_.clear();
  transparent_.clear();
  // The scenery first: its nearest walls also hide the cars and people behind them.
  statics_->prepare(world, v.light, v.pixelSpread);
  const Vec3 camPos = v.light.camPos;
  for (const engine::MeshRenderer* mr : world.componentsOf<engine::MeshRenderer>()) {
    if (mr->destroyed() || !mr->isActiveAndEnabled()) continue;
    const int index = mr->mesh.index();
    if (index < 0) continue;
    const GpuMesh& m = *meshes_[static_cast<std::size_t>(index)];
    if (m.parts.empty()) continue;
    const Mat4 model = mr->transform().localToWorld();
    const Vec3 centre = Vec3(model * Vec4(m.centre, 1));
    const float scale =
        std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    const float radius = m.radius * scale * 1.1f;  // a swinging leg reaches a little past the mesh
    const float distance = glm::length(centre - camPos);
    if (distance - radius > v.fogLimit) continue;
    bool inView = true;
    for (const Vec4& p : v.planes)
      if (glm::dot(Vec3(p), centre) + p.w < -radius) {
        inView = false;
        break;
      }
    if (!inView) continue;
    if (statics_->hides(centre - Vec3(radius), centre + Vec3(radius))) {
      ++stats_.hiddenMeshes;
      continue;
    }
    ++stats_.meshes;
    const bool person = index == personIndex_;
    const float swing = person ? gait_.swing(mr->gameObject()) : 0.0f;
    // Normal matrices of the whole object, made once for all its parts.
    const glm::mat3 normal = normalMatrix(model);
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
    for (std::size_t i = 0; i < m.parts.size(); ++i) {
      const bool authored = i < mr->materials.size();
      const engine::Color c = authored ? mr->materials[i].color : m.parts[i].color;
      const float emission = authored ? std::clamp(mr->materials[i].emission, 0.0f, 1.0f) : 0.0f;
      const Mat4 partModel = person ? PersonGait::partModel(model, i, swing) : model;
      const glm::mat3 partNormal = person ? normalMatrix(partModel) : normal;
      if (authored && mr->materials[i].transparent) {
        if (c.a > 0.001f) transparent_.push_back({&m, partModel, partNormal, distance, i, c, emission, mirrored});
      } else {
        opaque_.push_back({&m, partModel, partNormal, distance, i, {c.r, c.g, c.b, 1}, emission, mirrored});
      }
    }
  }
  // Nearest first: a software rasteriser then shades each pixel about once, the depth test
  // turning away what lies behind. The parts of one object keep their mesh order.
  std::stable_sort(opaque_.begin(), opaque_.end(),
                   [](const Item& a, const Item& b) { return a.distance < b.distance; });
  std::stable_sort(transparent_.begin(), transparent_.end(),
                   [](const Item& a, const Item& b) { return a.distance > b.distance; });
}

void SceneRenderer::useMeshProgram(const View& v) {
  glUseProgram(meshProgram_);
  meshLighting_.set(v.light);
  submit_ = {};
}

void SceneRenderer::drawItem(const Item& it) {
  if (submit_.bound != it.mesh) {
    glBindVertexArray(it.mesh->vao);
    submit_.bound = it.mesh;
  }
  glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(it.model));
  glUniformMatrix3fv(uNormal_, 1, GL_FALSE, glm::value_ptr(it.normal));
  glUniform4f(uColor_, it.color.r, it.color.g, it.color.b, it.color.a);
  if (it.emission != submit_.emission) {
    glUniform1f(uEmission_, it.emission);
    submit_.emission = it.emission;
  }
  // The view mirrors Z, so outward faces come out clockwise; a mirrored object flips again.
  // Set only on a change: a state change costs a software rasteriser more than the draw.
  const GLenum front = it.mirrored ? GL_CCW : GL_CW;
  if (front != submit_.frontFace) {
    glFrontFace(front);
    submit_.frontFace = front;
  }
  const MeshPart& p = it.mesh->parts[it.part];
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(p.count), GL_UNSIGNED_INT,
                 bufferOffset(static_cast<std::size_t>(p.first) * sizeof(std::uint32_t)));
  ++stats_.drawCalls;
}

void SceneRenderer::drawOpaque(const View& v) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  useMeshProgram(v);
  for (const Item& it : opaque_) drawItem(it);
}

// The town's static scenery, lit alike.
void SceneRenderer::drawStatics(const View& v) {
  const StaticMeshRenderer::Stats s = statics_->submit(v.light);
  stats_.meshes += s.drawn;
  stats_.drawCalls += s.drawn;
  stats_.culled += s.culled;
  stats_.staticTriangles += s.triangles;
  stats_.staticTooSmall += s.tooSmall;
  stats_.staticBlocks += s.drawn;
  stats_.staticHidden += s.hidden;
}

void SceneRenderer::setHideBehindWalls(bool on) { statics_->setHideBehindWalls(on); }

// The sky, where no opaque mesh was drawn.
void SceneRenderer::drawSky(const View& v) {
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(skyProgram_);
  setVec3(skyProgram_, "uRight", v.camRot * engine::math::right());
  setVec3(skyProgram_, "uUp", v.camRot * engine::math::up());
  setVec3(skyProgram_, "uForward", v.camRot * engine::math::forward());
  const float tanY = std::tan(v.fov / 2);
  glUniform2f(loc(skyProgram_, "uTan"), tanY * v.aspect, tanY);
  setVec3(skyProgram_, "uTop", rgb(v.sky->top));
  setVec3(skyProgram_, "uBottom", rgb(v.sky->bottom));
  setVec3(skyProgram_, "uFogColor", rgb(v.sky->fogColor));
  glUniform1f(loc(skyProgram_, "uHaze"), std::clamp(v.sky->fogDensity * 150.0f, 0.0f, 1.0f));
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
}

void SceneRenderer::drawTransparent(const View& v) {
  glEnable(GL_CULL_FACE);
  if (!transparent_.empty()) {
    useMeshProgram(v);
    glFrontFace(GL_CW);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Item& t : transparent_) drawItem(t);
    glDepthMask(GL_TRUE);
  }
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
}

void SceneRenderer::drawFlares(const engine::World& world, const Mat4& viewProj, const Vec3& camPos, const Vec3& sunDir,
                               float farClip, int width, int height) {
  // Forget the flares of destroyed components.
  for (auto it = flares_.begin(); it != flares_.end();)
    it = it->second->alive.expired() || !*it->second->alive.lock() ? flares_.erase(it) : std::next(it);

  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  glUseProgram(flareProgram_);
  glBindVertexArray(emptyVao_);
  for (const engine::LensFlare* lf : world.componentsOf<engine::LensFlare>()) {
    if (lf->destroyed() || !lf->isActiveAndEnabled() || lf->brightness <= 0) continue;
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
      glUniform3f(flareCenter_, ndc.x, ndc.y, ndc.z);
      glUniform2f(flareHalfSize_, 3.0f / static_cast<float>(width), 3.0f / static_cast<float>(height));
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
      glUniform3f(flareCenter_, x, y, 0);
      glUniform2f(flareHalfSize_, half / aspect, half);
      const Vec3 c = color * s.strength;
      glUniform3f(flareColor_, c.x, c.y, c.z);
      glUniform1f(flareRing_, s.ring);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glDisable(GL_BLEND);
  }
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace frontend
