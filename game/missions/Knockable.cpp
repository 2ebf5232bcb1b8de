#include "game/missions/Knockable.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void Knockable::Start() {
  home_ = transform().position();
  homeRotation_ = transform().rotation();
}

void Knockable::FixedUpdate() {
  const engine::Vec3 p = transform().position();
  // The dot product of two unit quaternions is the cosine of half the angle between them, and abs
  // is needed because q and -q are the same rotation. A limit of 0.999 therefore allows about 5
  // degrees of tilt.
  const float turned = std::abs(glm::dot(transform().rotation(), homeRotation_));
  const bool moved = glm::length(p - home_) > 0.15f || turned < 0.999f;
  if (!moved) {
    knocked_ = false;
    since_ = 0;
    return;
  }
  knocked_ = true;
  since_ += time().fixedDeltaTime;
  if (since_ < standUpAfter) return;
  // A hair above its place, so that it settles onto the road rather than out of it.
  transform().setPosition(home_ + engine::Vec3(0, 0.03f, 0));
  transform().setRotation(homeRotation_);
  // Without this, the speed left from the tumble would carry the block off again. The 0.03 lift is
  // under the 0.15 limit, so the next step counts it as in place.
  if (auto* rb = gameObject().GetComponent<engine::Rigidbody>()) {
    rb->velocity = {0, 0, 0};
    rb->angularVelocity = {0, 0, 0};
  }
  since_ = 0;
  knocked_ = false;
}

void Knockable::describe(engine::Kind<Knockable>& k) {
  k.field("standUpAfter", &Knockable::standUpAfter).state("knocked", &Knockable::knocked_);
}

}  // namespace game
