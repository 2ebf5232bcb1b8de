#include "engine/physics/GroundCollider.h"

#include "engine/Registry.h"

namespace engine {

bool GroundCollider::shape(ShapeDesc& out, std::string&) const {
  out = {};
  out.type = ShapeDesc::Type::Plane;
  return true;
}

void GroundCollider::describe(Kind<GroundCollider>& k) { describeCollider(k); }

}  // namespace engine
