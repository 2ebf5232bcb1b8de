#pragma once
// Shapes that take part in the simulation. A collider with no rigid body on its object or
// above it is static scenery; one on a rigid body's object, or on an object below it, is a
// part of that body's shape. Triggers take no part in the motion: they only report who is
// inside them.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"

namespace engine {

class Rigidbody;
struct ColliderRec;

// What a collider asks the physics world to build, in its own object's space and before the
// object's scale is applied.
struct ShapeDesc {
  enum class Type { Box, Sphere, Capsule, Mesh, ConvexHull, Plane };
  Type type = Type::Box;
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};  // box: full extents
  float radius = 0.5f;
  float height = 2;  // capsule: end to end, caps included
  int axis = 1;      // capsule: 0 = X, 1 = Y, 2 = Z
  // Meshes are compared by where their lists live and how long they are: the ground is
  // authored once, and comparing every vertex on every step would cost more than it saves.
  const std::vector<Vec3>* vertices = nullptr;
  const std::vector<int>* triangles = nullptr;
  std::size_t vertexCount = 0;
  std::size_t indexCount = 0;
  bool operator==(const ShapeDesc&) const = default;
};

class Collider : public Component {
 public:
  Watched<bool, Collider> isTrigger{this, false};

  // An edit of a shape field: the physics world rebuilds the shape before its next step or
  // query.
  void watchedChanged();

  // The rigid body this collider moves with, or null for static scenery.
  Rigidbody* attachedRigidbody() const;
  // The shape to build; false with `error` naming the field when the authored values are
  // unusable (the collider then stays out of the simulation).
  virtual bool shape(ShapeDesc& out, std::string& error) const = 0;

  void OnEnable() override;
  void OnDisable() override;
  Collider* asCollider() final { return this; }
  // Whether every shape field is watched; the physics world compares the others each step.
  virtual bool editsAnnounced() const { return false; }

 private:
  friend class PhysicsWorld;
  ColliderRec* rec_ = nullptr;  // the physics world's record of it, while it has one

 protected:
  template <class C>
  static void describeCollider(Kind<C>& k) {
    k.field("isTrigger", static_cast<Watched<bool, Collider> C::*>(&Collider::isTrigger));
  }
};

struct ContactPoint {
  Vec3 point{0, 0, 0};
  // Points from the other collider towards this one.
  Vec3 normal{0, 1, 0};
  // Negative while the shapes overlap.
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What OnCollisionEnter receives, seen from the side it is delivered to.
struct Collision {
 public:
  Collision(Collider& other, Rigidbody* otherBody) : collider_(&other), rigidbody_(otherBody) {}
  Collider& collider() const { return *collider_; }
  SceneObject& gameObject() const { return collider_->gameObject(); }
  Transform& transform() const { return collider_->transform(); }
  Rigidbody* rigidbody() const { return rigidbody_; }
  std::size_t contactCount() const { return contacts.size(); }
  const ContactPoint& GetContact(long long index) const { return at(contacts, index, "contacts"); }

  std::vector<ContactPoint> contacts;
  // Velocity of this side relative to the other at the first contact.
  Vec3 relativeVelocity{0, 0, 0};

 private:
  Collider* collider_;
  Rigidbody* rigidbody_;
};

}  // namespace engine
