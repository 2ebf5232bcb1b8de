#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};

  bool shape(ShapeDesc& out, std::string& error) const override;
  static void describe(Kind<BoxCollider>& k);
};

}  // namespace engine
