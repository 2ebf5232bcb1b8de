#include "game/cameras/RealCamera.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/physics/Physics.h"

namespace game {

using engine::Vec3;
namespace math = engine::math;

bool RealCamera::righLong = false;

void RealCamera::Start() {
  engine::SceneObject& player = engine::need(FindWithTag("Player"), "the object tagged \"Player\"");
  target = &player.transform();
  // Replaces the authored angle: a player heading of 90 degrees starts the camera at 45.
  rotateAround = player.transform().eulerAngles().y - 45.0f;
}

void RealCamera::FixedUpdate() {
  // Sampled per physics step on purpose: a held key flips the toggle on every step.
  if (!input().GetKey("C")) return;
  righLong = !righLong;
  target = righLong ? longRightTarget : smoothFollowTarget;
  engine::Log::Info(std::string("right ") + (righLong ? "True" : "False"));
}

void RealCamera::LateUpdate() {
  HorizontalAxis = input().GetAxis("Horizontal");
  VerticalAxis = input().GetAxis("Vertical");
  // Toggled onto a target the scene never gave, the camera keeps its last pose.
  engine::Transform* t = target.get();
  if (t == nullptr) return;
  engine::Transform& cam = transform();
  const float dt = time().deltaTime;

  const Vec3 follow = t->position() + Vec3(0, 2, 0);
  // The rotated diagonal is not a unit vector: its length is about 1.73, so DistanceAway 2 moves
  // the camera about 3.46 units.
  const Vec3 d = math::fromEuler({cameraHeight, rotateAround, cameraPan}) * Vec3(1, 1, 1);
  camPosition = follow + math::up() * DistanceUp - d * DistanceAway;
  camMask = camPosition;

  const Vec3 ray = camMask - follow;
  const float length = glm::length(ray);
  engine::RaycastHit hit;
  // The length test comes first because the direction is found by dividing by it. The ray ends at
  // the wanted place, so obstacles beyond the camera don't count.
  if (length > 0 && engine::Physics::Raycast(follow, ray / length, length, CamOcclusion, hit)) {
    // Only the horizontal place moves: the camera keeps its height in front of the obstacle.
    camPosition = {hit.point.x + 0.5f * hit.normal.x, camPosition.y, hit.point.z + 0.5f * hit.normal.z};
  }

  // At a frame time of 0.02 this covers 8 percent of the remaining way; the clamp stops a frame
  // longer than 0.25 seconds from overshooting.
  cam.setPosition(cam.position() + (camPosition - cam.position()) * math::clamp01(4.0f * dt));
  cam.lookAt(t->position());

  if (rotateAround > 360)
    rotateAround = 0;
  else if (rotateAround < 0)
    rotateAround += 360;
  rotateAround += HorizontalAxis * camRotateSpeed * dt;
  // DistanceAway starts at 0, so the first frame is placed without it; this clamp then brings it
  // up to at least minDistance.
  DistanceAway = std::clamp(DistanceAway + VerticalAxis, minDistance, maxDistance);
}

void RealCamera::describe(engine::Kind<RealCamera>& k) {
  using C = RealCamera;
  k.state("DistanceAway", &C::DistanceAway)
      .field("minDistance", &C::minDistance)
      .field("maxDistance", &C::maxDistance)
      .field("DistanceUp", &C::DistanceUp)
      .field("rotateAround", &C::rotateAround)
      .field("target", &C::target)
      .state("smoothFollowTarget", &C::smoothFollowTarget)
      .field("longRightTarget", &C::longRightTarget)
      .field("CamOcclusion", &C::CamOcclusion)
      .state("cameraHeight", &C::cameraHeight)
      .state("cameraPan", &C::cameraPan)
      .state("camRotateSpeed", &C::camRotateSpeed)
      .state("camPosition", &C::camPosition)
      .state("camMask", &C::camMask)
      .state("HorizontalAxis", &C::HorizontalAxis)
      .state("VerticalAxis", &C::VerticalAxis);
}

}  // namespace game
