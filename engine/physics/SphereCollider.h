/*
 * Declares a sphere collider whose centre and radius are Watched values, each constructed with a
 * pointer to the collider that owns it.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  Watched<Vec3, Collider> center{this, {0, 0, 0}};
  Watched<float, Collider> radius{this, 0.5f};

  bool shape(ShapeDesc& out, std::string& error) const override;
  bool editsAnnounced() const override { return true; }
  static void describe(Kind<SphereCollider>& k);
};

}  // namespace engine
