#pragma once
// Ground and scenery authored as a triangle list in the object's space. A triangle mesh is
// static only; a moving body needs `convex`, which wraps the vertices in their hull.
#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;
  std::vector<int> triangles;  // three vertex indices per triangle
  bool convex = false;

  bool shape(ShapeDesc& out, std::string& error) const override;
  static void describe(Kind<MeshCollider>& k);
};

}  // namespace engine
