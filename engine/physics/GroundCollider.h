#pragma once
// An endless flat ground through the object's origin, facing the object's up. Static only.
#include "engine/physics/Collider.h"

namespace engine {

class GroundCollider : public Collider {
 public:
  bool shape(ShapeDesc& out, std::string& error) const override;
  static void describe(Kind<GroundCollider>& k);
};

}  // namespace engine
