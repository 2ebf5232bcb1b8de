#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  Vec3 center{0, 0, 0};
  float radius = 0.5f;

  bool shape(ShapeDesc& out, std::string& error) const override;
  static void describe(Kind<SphereCollider>& k);
};

}  // namespace engine
