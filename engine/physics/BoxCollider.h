/*
 * A box given by its full extents, one unit a side by default; its shape fields are watched, hence
 * editsAnnounced.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  Watched<Vec3, Collider> center{this, {0, 0, 0}};
  Watched<Vec3, Collider> size{this, {1, 1, 1}};

  bool shape(ShapeDesc& out, std::string& error) const override;
  bool editsAnnounced() const override { return true; }
  static void describe(Kind<BoxCollider>& k);
};

}  // namespace engine
