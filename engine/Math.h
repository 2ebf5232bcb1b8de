#pragma once
// Vector and rotation types shared by the engine and the game, and the angle helpers a
// game engine offers. World axes: +X right, +Y up, +Z forward; Euler angles are degrees
// applied Z, then X, then Y, and read back in 0..360.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

namespace math {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline Vec3 forward() { return {0, 0, 1}; }
inline Vec3 up() { return {0, 1, 0}; }
inline Vec3 right() { return {1, 0, 0}; }

Quat fromEuler(const Vec3& degrees);
// Euler degrees of a rotation, each in 0..360.
Vec3 toEuler(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = {0, 1, 0});
Quat slerp(const Quat& a, const Quat& b, float t);

float repeat(float t, float length);
// Shortest signed difference from `current` to `target`, in -180..180.
float deltaAngle(float current, float target);
// Interpolates angles the shorter way across 0/360.
float lerpAngle(float a, float b, float t);
float lerp(float a, float b, float t);
float clamp01(float v);
float smoothStep(float from, float to, float t);
float moveTowards(float current, float target, float maxDelta);
}  // namespace math

}  // namespace engine
