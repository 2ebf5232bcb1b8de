#pragma once
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

// Writes "Colliding" on every collision of its object: a level designer's probe.
class CollisionDetection : public engine::Component {
 public:
  void OnCollisionEnter(engine::Collision& collision) override;
  static void describe(engine::Kind<CollisionDetection>& k);
};

}  // namespace game
