#pragma once
// A trigger volume that drops the vehicle camera below the bus when the bus drives in.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class CameraAngleScript : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
  // What a collider entering the volume does, by the object it sits on.
  void entered(const engine::SceneObject& other);
};

}  // namespace game
