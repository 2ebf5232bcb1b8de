#include "engine/physics/CapsuleCollider.h"

#include "engine/Registry.h"
#include "engine/physics/ShapeChecks.h"

namespace engine {

bool CapsuleCollider::shape(ShapeDesc& out, std::string& error) const {
  if (!finite(center)) return fail(error, "center", center, "must be finite");
  if (!positive(radius)) return fail(error, "radius", radius, "must be positive");
  if (!std::isfinite(static_cast<float>(height)) || height < 0)
    return fail(error, "height", height, "must be zero or more");
  if (direction < 0 || direction > 2)
    return fail(error, "direction", static_cast<float>(direction), "must be 0 (X), 1 (Y) or 2 (Z)");
  out = {};
  out.type = ShapeDesc::Type::Capsule;
  out.center = center;
  out.radius = radius;
  out.height = height;
  out.axis = direction;
  return true;
}

void CapsuleCollider::describe(Kind<CapsuleCollider>& k) {
  describeCollider(k);
  k.field("center", &CapsuleCollider::center)
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}

}  // namespace engine
