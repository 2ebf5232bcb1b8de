#pragma once
// Props that keep facing something: `View` faces the object the scene names, `lookAt`
// faces the player's vehicle. Without a target they warn once and stay as they are.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class View : public engine::Component {
 public:
  engine::TransformRef Target;

  void Update() override;
  static void describe(engine::Kind<View>& k);

 private:
  bool warned_ = false;
};

class lookAt : public engine::Component {
 public:
  engine::TransformRef player;

  void Start() override;
  void Update() override;
  static void describe(engine::Kind<lookAt>& k);

 private:
  bool warned_ = false;
};

}  // namespace game
