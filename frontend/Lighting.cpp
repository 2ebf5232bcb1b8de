#include "frontend/Lighting.h"

#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <limits>

#include "frontend/Gl.h"

namespace frontend {

const char* const kLightingGlsl = R"(
uniform vec3 uSunDir;     // the way the sunlight travels
uniform vec3 uSunColor;   // colour times intensity
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
uniform float uAmbient;
uniform vec3 uFogColor;
uniform float uFogFalloff;  // -(density^2) * log2(e): exp2 of it times a squared distance
uniform vec3 uCamPos;
vec3 sunAndSky(vec3 n) {
  float sun = max(dot(n, -uSunDir), 0.0);
  vec3 ambient = mix(uSkyBottom, uSkyTop, n.y * 0.5 + 0.5) * uAmbient;
  return ambient + uSunColor * sun;
}
// How much of a surface's own colour the fog leaves at a point, per pixel: the ground's
// triangles run for hundreds of metres, past what a per-corner fog could follow. The squared
// distance needs no square root, and exp2 is what exp costs a rasteriser anyway.
float clearness(vec3 world) {
  vec3 r = world - uCamPos;
  return exp2(dot(r, r) * uFogFalloff);
}
vec3 fogged(vec3 lit, float clear) { return mix(uFogColor, lit, clear); }
)";

float Lighting::fogHidesBeyond() const {
  // exp(-(d * density)^2) below half of one step of an 8-bit channel.
  if (fogDensity <= 0) return std::numeric_limits<float>::infinity();
  return std::sqrt(std::log(510.0f)) / fogDensity;
}

void LightingUniforms::find(unsigned p) {
  viewProj_ = glGetUniformLocation(p, "uViewProj");
  camPos_ = glGetUniformLocation(p, "uCamPos");
  sunDir_ = glGetUniformLocation(p, "uSunDir");
  sunColor_ = glGetUniformLocation(p, "uSunColor");
  skyTop_ = glGetUniformLocation(p, "uSkyTop");
  skyBottom_ = glGetUniformLocation(p, "uSkyBottom");
  ambient_ = glGetUniformLocation(p, "uAmbient");
  fogColor_ = glGetUniformLocation(p, "uFogColor");
  fogFalloff_ = glGetUniformLocation(p, "uFogFalloff");
}

void LightingUniforms::set(const Lighting& l) const {
  auto vec3 = [](int at, const engine::Vec3& v) { glUniform3f(at, v.x, v.y, v.z); };
  glUniformMatrix4fv(viewProj_, 1, GL_FALSE, glm::value_ptr(l.viewProj));
  vec3(camPos_, l.camPos);
  vec3(sunDir_, l.sunDir);
  vec3(sunColor_, l.sunColor);
  vec3(skyTop_, l.skyTop);
  vec3(skyBottom_, l.skyBottom);
  glUniform1f(ambient_, l.ambient);
  vec3(fogColor_, l.fogColor);
  glUniform1f(fogFalloff_, -l.fogDensity * l.fogDensity * 1.44269504f);
}

glm::mat3 normalMatrix(const engine::Mat4& model) {
  const glm::mat3 m(model);
  glm::mat3 c(glm::cross(m[1], m[2]), glm::cross(m[2], m[0]), glm::cross(m[0], m[1]));
  // The cofactors carry the determinant's sign: a mirrored model would turn its normals inward.
  if (glm::dot(m[0], c[0]) < 0) c = -c;
  return c;
}

}  // namespace frontend
