#include "game/cameras/SmoothFollowOriginal.h"

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace game {

using engine::Vec3;
namespace math = engine::math;

void SmoothFollowOriginal::Start() {
  target = &engine::need(FindWithTag("Player"), "the object tagged \"Player\"").transform();
  // An anchor the scene lacks leaves its view without one: the camera then keeps the
  // heading and height it was easing toward.
  auto anchor = [this](const char* name, engine::TransformRef& slot) {
    // An anchor found by name replaces the authored reference; when none is found, the authored
    // one stays.
    if (engine::SceneObject* o = Find(name)) slot = &o->transform();
  };
  anchor("SmoothFollow", smoothFollowTarget);
  anchor("RightLong", longRightTarget);
  anchor("LeftLong", longleftTarget);
  // Turns on the default view without clearing the other flags, and LateUpdate tests those first,
  // so an authored righLong or leftlong still wins.
  smoothfollow = true;
}

void SmoothFollowOriginal::LateUpdate() {
  engine::Transform* t = target.get();
  if (t == nullptr) return;
  const float dt = time().deltaTime;

  engine::Transform* a = nullptr;
  if (righLong)
    a = longRightTarget.get();
  else if (leftlong)
    a = longleftTarget.get();
  else if (smoothfollow)
    a = smoothFollowTarget.get();
  if (a != nullptr) {
    // A player heading of 90 and an anchor yaw of 30 give a wanted heading of 120.
    wantedRotationAngle = t->eulerAngles().y + a->localEulerAngles().y;
    // The anchor's world height on top of the target's: an anchor riding on the bus counts
    // the bus's height twice, which the authored anchors were placed for.
    wantedHeight = t->position().y + height + a->position().y;
  }

  engine::Transform& cam = transform();
  const float yaw = math::lerpAngle(cam.eulerAngles().y, wantedRotationAngle, rotationDamping * dt);
  const float h = math::lerp(cam.position().y, wantedHeight, heightDamping * dt);
  // Only heading and height are eased. The horizontal distance is exact every frame, so the camera
  // doesn't fall behind a fast target.
  Vec3 pos = t->position() - (math::angleAxis(yaw, math::up()) * math::forward()) * SmoothFollowdistance;
  // Replaces the height taken from the target, which the horizontal offset left unchanged.
  pos.y = h;
  cam.setPosition(pos);
  cam.lookAt(t->position());
}

// Each known status sets all three flags, so exactly one view is on afterwards.
void SmoothFollowOriginal::ChangeCameraAngle(int status) {
  switch (status) {
    case 0:
      righLong = true;
      smoothfollow = false;
      leftlong = false;
      break;
    case 1:
      righLong = false;
      smoothfollow = true;
      leftlong = false;
      break;
    case 2:
      righLong = false;
      smoothfollow = false;
      leftlong = true;
      break;
    // An unknown status leaves the current view in place.
    default:
      engine::Log::Info(" ");
      break;
  }
}

void SmoothFollowOriginal::describe(engine::Kind<SmoothFollowOriginal>& k) {
  using C = SmoothFollowOriginal;
  k.state("target", &C::target)
      .state("smoothFollowTarget", &C::smoothFollowTarget)
      .field("longRightTarget", &C::longRightTarget)
      .field("longleftTarget", &C::longleftTarget)
      .field("SmoothFollowdistance", &C::SmoothFollowdistance)
      .field("height", &C::height)
      .field("heightDamping", &C::heightDamping)
      .field("rotationDamping", &C::rotationDamping)
      .field("righLong", &C::righLong)
      .field("smoothfollow", &C::smoothfollow)
      .field("leftlong", &C::leftlong)
      .state("wantedRotationAngle", &C::wantedRotationAngle)
      .state("wantedHeight", &C::wantedHeight)
      .op("ChangeCameraAngle", &C::ChangeCameraAngle);
}

}  // namespace game
