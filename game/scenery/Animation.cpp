#include "game/scenery/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/World.h"

namespace game {

using engine::Vec3;
namespace math = engine::math;

// Folds v into one period, then mirrors the second half. With length 10, v = 13 gives 10 - |13 -
// 10| = 7, and v = -3 wraps to 17 and gives 3.
float Animation::Tri(float v, float length) {
  const float period = 2 * length;
  float r = v - period * std::floor(v / period);
  // Rounding in the line above can leave r just outside the period, which would return a value
  // below 0.
  r = std::clamp(r, 0.0f, period);
  return length - std::fabs(r - length);
}

bool Animation::travel(double t, float& out) {
  // A zero height would make Tri divide by a zero period. `out` is left untouched on this path, so
  // callers must test the result.
  if (height <= 0) {
    if (!warned_) {
      engine::Log::Warning("ObstacleAnimation on " + gameObject().path() + ": height " + std::to_string(height) +
                           " is not above 0, the object stays where it is");
      warned_ = true;
    }
    return false;
  }
  // Time times speed is the distance covered, so a full trip there and back takes 2 * height /
  // speed seconds.
  out = Tri(static_cast<float>(t) * speed, static_cast<float>(height));
  return true;
}

void Animation::Update() {
  const double t = time().time;
  const float dt = time().deltaTime;
  const float h = static_cast<float>(height);
  const float C = CenterofMovement;
  const float A = MaxAngleDeflection;
  // Here speed counts radians a second, and the angle stays between -A and A.
  const float swing = A * std::sin(static_cast<float>(t) * speed);
  engine::Transform& tr = transform();
  auto setAxis = [&tr](int axis, float value) {
    Vec3 p = tr.localPosition;
    p[axis] = value;
    tr.localPosition = p;
  };
  float w = 0;
  if (isVertical) {
    // w runs from 0 to h, so taking off h / 2 centres the path: C = 5 and h = 10 give 0 to 10.
    if (travel(t, w)) setAxis(1, C + w - h / 2);
  } else if (isHorizontalRight) {
    if (travel(t, w)) setAxis(2, C + w - h / 2);
  } else if (isHorizontalLeft) {
    // The negation covers the centre too, so C = 5 and h = 10 give 0 to -10.
    if (travel(t, w)) setAxis(2, -(C + w - h / 2));
  } else if (isPendolumMovement) {
    tr.setLocalEulerAngles({swing, 0, 0});
  } else if (isVerticalRoundMovement) {
    // Leaving before the turn means that a height without a path stops the spin as well.
    if (!travel(t, w)) return;
    tr.rotate({0, 0, 1}, 20 * speed * dt);
    setAxis(1, C + w - h / 2);
  } else if (isHorizantalYAxisFixMovementForward) {
    tr.rotate({0, 1, 0}, 5 * speed * dt);
  } else if (isHorizantalYAxisFixMovementReverse) {
    tr.rotate({0, 1, 0}, -5 * speed * dt);
  } else if (isHorizantalXAxisFixMovementForward) {
    tr.rotate({1, 0, 0}, 5 * speed * dt);
  } else if (isHorizantalXAxisFixMovementReverse) {
    tr.rotate({1, 0, 0}, -5 * speed * dt);
  } else if (isVerticalZAxisPingPong) {
    tr.setLocalEulerAngles({0, tr.localEulerAngles().y, swing});
  } else if (isVerticalYAxisPingPong) {
    tr.setLocalEulerAngles({0, swing, 0});
  } else if (isHorizontalPendolumRoundMovement) {
    if (!travel(t, w)) return;
    tr.rotate({1, 0, 0}, 20 * speed * dt);
    setAxis(2, C + w - h / 3);
  }
}

void Animation::describe(engine::Kind<Animation>& k) {
  using A = Animation;
  k.field("height", &A::height)
      .field("CenterofMovement", &A::CenterofMovement)
      .field("speed", &A::speed)
      .field("isVertical", &A::isVertical)
      .field("isHorizontalRight", &A::isHorizontalRight)
      .field("isHorizontalLeft", &A::isHorizontalLeft)
      .field("isPendolumMovement", &A::isPendolumMovement)
      .field("isVerticalRoundMovement", &A::isVerticalRoundMovement)
      .field("isVerticalForwardRoundMovement", &A::isVerticalForwardRoundMovement)
      .field("isHorizontalPendolumRoundMovement", &A::isHorizontalPendolumRoundMovement)
      .field("isHorizantalYAxisFixMovementForward", &A::isHorizantalYAxisFixMovementForward)
      .field("isHorizantalYAxisFixMovementReverse", &A::isHorizantalYAxisFixMovementReverse)
      .field("isHorizantalXAxisFixMovementForward", &A::isHorizantalXAxisFixMovementForward)
      .field("isHorizantalXAxisFixMovementReverse", &A::isHorizantalXAxisFixMovementReverse)
      .field("isVerticalZAxisPingPong", &A::isVerticalZAxisPingPong)
      .field("isVerticalYAxisPingPong", &A::isVerticalYAxisPingPong)
      .field("MaxAngleDeflection", &A::MaxAngleDeflection);
}

}  // namespace game
