#include "engine/physics/BoxCollider.h"

#include "engine/Registry.h"
#include "engine/physics/ShapeChecks.h"

namespace engine {

bool BoxCollider::shape(ShapeDesc& out, std::string& error) const {
  if (!finite(center)) return fail(error, "center", center, "must be finite");
  if (!positive(size)) return fail(error, "size", size, "must be positive in every axis");
  out = {};
  out.type = ShapeDesc::Type::Box;
  out.center = center;
  out.size = size;
  return true;
}

void BoxCollider::describe(Kind<BoxCollider>& k) {
  describeCollider(k);
  k.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

}  // namespace engine
