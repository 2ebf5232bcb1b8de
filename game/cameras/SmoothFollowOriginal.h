#pragma once
// A chase camera for the player with three viewing angles, each set by an anchor object
// whose local yaw is added to the player's heading.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class SmoothFollowOriginal : public engine::Component {
 public:
  engine::TransformRef longRightTarget;
  engine::TransformRef longleftTarget;
  float SmoothFollowdistance = 10;
  float height = 5;
  float heightDamping = 2;
  float rotationDamping = 3;
  bool righLong = false;
  bool smoothfollow = false;
  bool leftlong = false;

  void Start() override;
  void LateUpdate() override;
  // HUD buttons: 0 long right, 1 behind, 2 long left.
  void ChangeCameraAngle(int status);
  static void describe(engine::Kind<SmoothFollowOriginal>& k);

 private:
  engine::TransformRef target;
  engine::TransformRef smoothFollowTarget;
  float wantedRotationAngle = 0;
  float wantedHeight = 0;
};

}  // namespace game
