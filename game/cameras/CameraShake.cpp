#include "game/cameras/CameraShake.h"

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace game {

void CameraShake::Awake() {
  if (!camTransform) camTransform = &transform();
}

void CameraShake::OnEnable() {
  // A shake authored on a camera that lost its transform reference still shakes its own.
  if (!camTransform) camTransform = &transform();
  originalPos = camTransform->position();
  engine::Log::Info("camera enable ");
  shakeDuration = 2;
  shakeAmount = 0.7f;
}

engine::Vec3 CameraShake::insideUnitSphere() {
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (;;) {
    const engine::Vec3 p{u(rng_), u(rng_), u(rng_)};
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

void CameraShake::Update() {
  // The recorded world position goes back as a local one: the main camera has no parent.
  engine::Transform& cam = *camTransform;
  if (shakeDuration > 0) {
    cam.localPosition = originalPos + insideUnitSphere() * shakeAmount;
    shakeDuration -= time().deltaTime * decreaseFactor;
  } else {
    shakeDuration = 0;
    cam.localPosition = originalPos;
  }
}

void CameraShake::describe(engine::Kind<CameraShake>& k) {
  using C = CameraShake;
  k.field("camTransform", &C::camTransform)
      .field("shakeDuration", &C::shakeDuration)
      .field("shakeAmount", &C::shakeAmount)
      .field("decreaseFactor", &C::decreaseFactor)
      .state("originalPos", &C::originalPos);
}

}  // namespace game
