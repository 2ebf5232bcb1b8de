#pragma once
// A body the simulation moves. Its colliders are the ones on its object and on the objects
// below it (down to the next rigid body). Dynamic bodies write their pose into the object's
// transform after every physics step; kinematic ones follow the transform.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"

namespace engine {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  float mass = 1;  // kg
  // Each step velocity is scaled by 1 / (1 + drag * dt), as game engines do.
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  // In the object's space, from its origin; scale does not apply.
  Vec3 centerOfMass{0, 0, 0};

  // World space, metres and radians per second. Refreshed after every physics step; a value
  // written here is what the body moves with in the next one.
  Vec3 velocity{0, 0, 0};
  Vec3 angularVelocity{0, 0, 0};

  // Forces gather until the next physics step and act during it. World space.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
  Vec3 worldCenterOfMass() const;
  // Velocity of the body at a world point, from `velocity` and `angularVelocity`.
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;

  void OnEnable() override;
  void OnDisable() override;
  Rigidbody* asRigidbody() final { return this; }
  static void describe(Kind<Rigidbody>& k);

 private:
  friend class PhysicsWorld;
  struct Pending {
    Vec3 force{0, 0, 0};    // N
    Vec3 impulse{0, 0, 0};  // N s
    Vec3 torque{0, 0, 0};   // N m
    Vec3 angularImpulse{0, 0, 0};
    // Angular forms that scale with the body's inertia, which only the simulation knows.
    Vec3 angularAcceleration{0, 0, 0};
    Vec3 angularVelocityChange{0, 0, 0};
  } pending_;
};

}  // namespace engine
