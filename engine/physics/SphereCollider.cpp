#include "engine/physics/SphereCollider.h"

#include "engine/Registry.h"
#include "engine/physics/ShapeChecks.h"

namespace engine {

bool SphereCollider::shape(ShapeDesc& out, std::string& error) const {
  if (!finite(center)) return fail(error, "center", center, "must be finite");
  if (!positive(radius)) return fail(error, "radius", radius, "must be positive");
  out = {};
  out.type = ShapeDesc::Type::Sphere;
  out.center = center;
  out.radius = radius;
  return true;
}

void SphereCollider::describe(Kind<SphereCollider>& k) {
  describeCollider(k);
  k.field("center", &SphereCollider::center).field("radius", &SphereCollider::radius);
}

}  // namespace engine
