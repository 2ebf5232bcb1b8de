#include "engine/world/PathFollower.h"

#include <cmath>

#include "engine/Animation.h"
#include "engine/Registry.h"
#include "engine/World.h"

namespace engine {

bool PathFollower::told() const {
  if (parameter.empty()) return true;
  const auto* animator = gameObject().GetComponent<Animator>();
  return animator != nullptr && animator->GetBool(parameter);
}

void PathFollower::Update() {
  walking = false;
  if (arrived || waypoints.empty() || !told()) return;
  if (!(speed > 0)) return;
  float step = speed * time().deltaTime;
  if (!(step > 0)) return;
  Transform& self = transform();
  Vec3 here = self.position();
  Vec3 heading{0, 0, 0};
  // A frame may pass more than one waypoint when they stand close together.
  for (int guard = 0; step > 0 && guard <= static_cast<int>(waypoints.size()); ++guard) {
    if (next < 0 || static_cast<std::size_t>(next) >= waypoints.size()) next = 0;
    const Vec3 goal = at(waypoints, next, "waypoints")->position();
    const Vec3 to = goal - here;
    const float left = glm::length(to);
    if (left > 1e-6f) heading = to;
    if (left > step) {
      here += to * (step / left);
      distance += step;
      step = 0;
      break;
    }
    here = goal;
    distance += left;
    step -= left;
    if (static_cast<std::size_t>(next) + 1 < waypoints.size()) {
      ++next;
    } else if (loop) {
      next = 0;
    } else {
      arrived = true;
      break;
    }
  }
  self.setPosition(here);
  walking = !arrived;
  if (faceTravel && (heading.x * heading.x + heading.z * heading.z) > 1e-8f) {
    const float yaw = glm::degrees(std::atan2(heading.x, heading.z));
    self.setRotation(math::fromEuler({0, yaw, 0}));
  }
}

void PathFollower::describe(Kind<PathFollower>& k) {
  using P = PathFollower;
  k.field("waypoints", &P::waypoints)
      .field("speed", &P::speed)
      .field("parameter", &P::parameter)
      .field("faceTravel", &P::faceTravel)
      .field("loop", &P::loop)
      .state("next", &P::next)
      .state("walking", &P::walking)
      .state("arrived", &P::arrived)
      .state("distance", &P::distance);
}

}  // namespace engine
