#pragma once
// A stand-alone camera at a fixed pitch around the player, pulled in front of whatever
// would hide the player from it.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class RealCamera : public engine::Component {
 public:
  float minDistance = 1;
  float maxDistance = 2;
  float DistanceUp = -2;
  float rotateAround = 70;
  engine::TransformRef target;
  engine::TransformRef longRightTarget;
  int CamOcclusion = 0;  // layer mask of the occluders
  static bool righLong;

  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  static void describe(engine::Kind<RealCamera>& k);

 private:
  float DistanceAway = 0;
  engine::TransformRef smoothFollowTarget;
  float cameraHeight = 55;
  float cameraPan = 0;
  float camRotateSpeed = 180;
  engine::Vec3 camPosition{0, 0, 0};
  engine::Vec3 camMask{0, 0, 0};
  float HorizontalAxis = 0;
  float VerticalAxis = 0;
};

}  // namespace game
