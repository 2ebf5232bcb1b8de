#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
 public:
  Watched<Vec3, Collider> center{this, {0, 0, 0}};
  Watched<float, Collider> radius{this, 0.5f};
  Watched<float, Collider> height{this, 2};   // end to end, caps included
  Watched<int, Collider> direction{this, 1};  // 0 = X, 1 = Y, 2 = Z

  bool shape(ShapeDesc& out, std::string& error) const override;
  bool editsAnnounced() const override { return true; }
  static void describe(Kind<CapsuleCollider>& k);
};

}  // namespace engine
