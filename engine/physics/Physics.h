#pragma once
// Queries against the running world's physics: straight-line tests and gravity.
#include <limits>

#include "engine/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider moves with, if any
  Transform* transform() const;
};

enum class QueryTriggers { Ignore, Collide };

class Physics {
 public:
  static constexpr int AllLayers = -1;
  static constexpr int IgnoreRaycastLayer = 2;
  static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  // Rays stop here even when asked for more, so that hit distances keep their precision.
  static constexpr float MaxRayLength = 100000;

  // The nearest collider on a layer in `layerMask` along the ray. False when nothing is hit,
  // when the direction is zero, or when the world has no physics.
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask, RaycastHit& out,
                      QueryTriggers triggers = QueryTriggers::Ignore);
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& out, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers);

  static Vec3 gravity();
  static void setGravity(const Vec3& g);
};

}  // namespace engine
