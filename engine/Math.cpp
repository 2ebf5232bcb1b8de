/*
 * Converts between Euler degrees and quaternions, builds rotations from axes or directions, and
 * supplies scalar interpolation. The functions are pure, and degenerate directions yield the
 * identity rotation instead of NaN. The angle helpers build on each other: repeat wraps,
 * deltaAngle picks the shorter way, and lerpAngle follows it.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

Quat fromEuler(const Vec3& d) {
  const Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
  // The rightmost factor acts first, so this order gives Z, then X, then Y; toEuler relies on the
  // same order to read the angles back.
  return qy * qx * qz;
}

namespace {
float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // fmod can hand back 360 for tiny negatives after the addition.
  if (a >= 360.0f) a -= 360.0f;
  return a;
}
}  // namespace

Vec3 toEuler(const Quat& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row].
  const float m12 = m[2][1];
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  const float sx = std::clamp(-m12, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y = 0;
  float z = 0;
  // With x near 90 or -90 degrees, y and z turn about the same axis and cannot be told apart, so z
  // stays 0 and y takes the whole turn.
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat angleAxis(float degrees, const Vec3& axis) {
  const float len = glm::length(axis);
  if (len < 1e-9f) return Quat(1, 0, 0, 0);
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat lookRotation(const Vec3& fwd, const Vec3& upHint) {
  const float len = glm::length(fwd);
  if (len < 1e-9f) return Quat(1, 0, 0, 0);
  const Vec3 f = fwd / len;
  Vec3 r = glm::cross(upHint, f);
  // An up hint parallel to the forward direction gives no right axis, so a world axis that is
  // surely not parallel to it stands in.
  if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), f);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

Quat slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }

// floor rounds down, so negatives wrap too: repeat(-30, 360) is -30 + 360 = 330. The clamp absorbs
// rounding at the ends.
float repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }

float deltaAngle(float current, float target) {
  // From 350 to 10 the raw difference -340 wraps to 20; from 10 to 350 it is 340, which becomes
  // -20.
  float d = repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float smoothStep(float from, float to, float t) {
  t = clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float moveTowards(float current, float target, float maxDelta) {
  // Returning the target itself when it is within reach prevents overshoot and lets callers
  // compare for equality.
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace engine::math
