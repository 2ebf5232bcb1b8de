#pragma once
// The light every lit surface of the scene shares (sun, sky ambient, fog): the values, the
// GLSL both mesh shaders include, and the uniforms that carry one into the other.
#include "engine/Math.h"

namespace frontend {

struct Lighting {
  engine::Mat4 viewProj{1};
  engine::Vec3 camPos{0, 0, 0};
  engine::Vec3 sunDir{0, -1, 0};
  engine::Vec3 sunColor{1, 1, 1};
  engine::Vec3 skyTop{0, 0, 1};
  engine::Vec3 skyBottom{1, 1, 1};
  float ambient = 0.45f;
  engine::Vec3 fogColor{1, 1, 1};
  float fogDensity = 0;
  // Beyond this distance fog leaves nothing of a surface's own colour (no fog: none).
  float fogHidesBeyond() const;
};

// Declares the uniforms and three functions for the mesh shaders: sunAndSky(n) is the light
// falling on a surface with normal n (the faces are flat, so a vertex shader works it out
// once per corner rather than the pixels once each), clearness(world) how much of a surface
// the fog leaves at a point, and fogged(colour, clearness) blends in the fog.
extern const char* const kLightingGlsl;

// The lighting uniforms of one program, found once.
class LightingUniforms {
 public:
  void find(unsigned program);
  void set(const Lighting& light) const;

 private:
  int viewProj_ = -1, camPos_ = -1, sunDir_ = -1, sunColor_ = -1, skyTop_ = -1, skyBottom_ = -1, ambient_ = -1,
      fogColor_ = -1, fogFalloff_ = -1;
};

// A normal matrix for a model matrix, without an inversion: the cofactor matrix is the
// inverse transpose times the determinant, and the shader normalises anyway.
glm::mat3 normalMatrix(const engine::Mat4& model);

}  // namespace frontend
