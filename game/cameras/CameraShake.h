#pragma once
// Shakes the camera for a moment each time it is switched on, then holds it where it was.
#include <random>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class CameraShake : public engine::Component {
 public:
  engine::TransformRef camTransform;
  float shakeDuration = 0;
  float shakeAmount = 0.7f;
  float decreaseFactor = 1;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  static void describe(engine::Kind<CameraShake>& k);

 private:
  engine::Vec3 insideUnitSphere();
  engine::Vec3 originalPos{0, 0, 0};
  std::minstd_rand rng_{std::random_device{}()};
};

}  // namespace game
