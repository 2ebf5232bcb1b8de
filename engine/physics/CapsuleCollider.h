#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
 public:
  Vec3 center{0, 0, 0};
  float radius = 0.5f;
  float height = 2;   // end to end, caps included
  int direction = 1;  // 0 = X, 1 = Y, 2 = Z

  bool shape(ShapeDesc& out, std::string& error) const override;
  static void describe(Kind<CapsuleCollider>& k);
};

}  // namespace engine
