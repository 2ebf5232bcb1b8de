#include "game/cameras/VehicleCameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/physics/Physics.h"
#include "game/progress/GameplayScript.h"
#include "kit/VehicleController.h"

namespace game {

using engine::Vec3;
namespace math = engine::math;

void CameraSmoothFollowSettings::describe(engine::Fields<CameraSmoothFollowSettings>& f) {
  using S = CameraSmoothFollowSettings;
  f.field("distance", &S::distance)
      .field("height", &S::height)
      .field("viewHeightRatio", &S::viewHeightRatio)
      .field("heightDamping", &S::heightDamping)
      .field("rotationDamping", &S::rotationDamping)
      .field("followVelocity", &S::followVelocity)
      .field("velocityDamping", &S::velocityDamping)
      .field("minDistance", &S::minDistance)
      .field("wallMargin", &S::wallMargin);
}

void CameraOrbitSettings::describe(engine::Fields<CameraOrbitSettings>& f) {
  using S = CameraOrbitSettings;
  f.field("distance", &S::distance)
      .field("horizontalSpeed", &S::horizontalSpeed)
      .field("verticalSpeed", &S::verticalSpeed)
      .field("distanceSpeed", &S::distanceSpeed)
      .field("minVerticalAngle", &S::minVerticalAngle)
      .field("maxVerticalAngle", &S::maxVerticalAngle)
      .field("minDistance", &S::minDistance)
      .field("maxDistance", &S::maxDistance)
      .field("orbitDamping", &S::orbitDamping)
      .field("distanceDamping", &S::distanceDamping);
}

namespace {
Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * math::clamp01(t); }
// The player's last camera choice, so that a restart or a fall into the water keeps it.
constexpr const char* kCameraModeKey = "CameraMode";
// How quickly the chase camera backs out again once scenery no longer stands behind the bus.
constexpr float kClearOutRate = 6;
// How much higher than its chase height, as a share of it, the camera stands when drawn in
// all the way.
constexpr float kPullInRise = 0.5f;
// How far past the bus the camera aims when drawn in all the way, as a share of its distance.
constexpr float kLookPastNose = 0.8f;
// A turn wider than this picks the side to swing round; the choice holds until the camera has
// come round within kSwingDone of where it is heading.
constexpr float kSwingWide = 100;
// Degrees between a walker's facing and the camera's heading when it set off beyond which the
// walker is coming back toward the camera.
constexpr float kTowardCamera = 110;

// Cosine of the widest angle between a bus's travel and its heading that the camera follows.
constexpr float kAlongHeading = 0.5f;
constexpr float kSwingDone = 30;
}  // namespace

void VehicleCameraController::Awake() {
  const int stored = store().GetInt(kCameraModeKey, static_cast<int>(mode));
  if (stored == static_cast<int>(Mode::SmoothFollow) || stored == static_cast<int>(Mode::MouseOrbit)) {
    mode = static_cast<Mode>(stored);
    m_prevMode = mode;
  }
}

void VehicleCameraController::OnEnable() {
  m_transform = &transform();
  // Re-enabled after a hurdle smash, the orbit picks up from wherever the shake left the camera.
  m_orbitDistance = orbitSettings.distance;
  const Vec3 e = m_transform->eulerAngles();
  // Yaw turns about the y axis and pitch about x, hence the crossed names: m_orbitX holds the yaw
  // and m_orbitY the pitch.
  m_orbitX = e.y;
  m_orbitY = e.x;
  ResetCamera();
}

void VehicleCameraController::Start() {
  // The roster may point the camera at the bus's look-at point afterwards; without a
  // gameplay controller in the scene the authored target stays.
  if (engine::SceneObject* bus = GameplayScript::SelectedVehicleCar.get()) target = &bus->transform();
}

void VehicleCameraController::ResetCamera() {
  engine::Transform* t = target.get();
  if (t == nullptr) return;
  m_smoothLastPos = t->position();
  m_smoothVelocity = t->forward() * 2.0f;
  m_smoothTargetAngle = t->eulerAngles().y;
  m_pullIn = -1;
  m_followSet = false;
  m_swingWay = 0;
}

void VehicleCameraController::SnapBehind() {
  ResetCamera();
  engine::Transform* t = target.get();
  if (t == nullptr || !m_transform) return;
  engine::Transform& cam = *m_transform;
  const float yaw = t->eulerAngles().y;
  m_orbitX = yaw;
  if (mode == Mode::MouseOrbit) {
    cam.setRotation(math::fromEuler({m_orbitY, m_orbitX, 0}));
    cam.setPosition(t->position() + cam.rotation() * Vec3(0, 0, -m_orbitDistance));
    return;
  }
  cam.setRotation(math::fromEuler({0, yaw, 0}));
  Vec3 p = cam.position();
  p.y = t->position().y + smoothFollowSettings.height;
  cam.setPosition(p);
  followStep(0);
}

// Counts upward, except that MouseOrbit returns to SmoothFollow. From Fixed the sequence is 1, 2,
// 1, 2; from Front it goes on to 4, 5 and so on.
VehicleCameraController::Mode VehicleCameraController::nextMode(Mode m) {
  if (m == Mode::MouseOrbit) return Mode::SmoothFollow;
  return static_cast<Mode>(static_cast<int>(m) + 1);
}

void VehicleCameraController::CameraButtonClicked() { switchMode(); }

void VehicleCameraController::switchMode() {
  mode = nextMode(mode);
  store().SetInt(kCameraModeKey, static_cast<int>(mode));
}

void VehicleCameraController::isdragging(bool _isdrag) { isdrag = _isdrag; }

void VehicleCameraController::showOrbitSurface(bool on) {
  // The surface is scene data; a scene without one still gets a working camera.
  engine::Image* img = OrbitImage.get();
  // Touches the object only when its state differs, as this runs every frame in both active modes.
  if (img != nullptr && img->gameObject().activeSelf() != on) img->gameObject().SetActive(on);
}

void VehicleCameraController::LateUpdate() {
  if (input().GetKeyDown(changeCameraKey)) switchMode();
  if (mode != m_prevMode) {
    ResetCamera();
    m_prevMode = mode;
  }
  const float dt = time().deltaTime;
  if (mode == Mode::MouseOrbit) {
    showOrbitSurface(true);
    orbitStep(dt);
  } else if (mode == Mode::SmoothFollow) {
    showOrbitSurface(false);
    followStep(dt);
  }
}

namespace {
// The bus the target belongs to (the target may be a look-at point on it); none for a walker,
// an attendant or a bare marker.
const kit::VehicleController* vehicleOf(engine::Transform* t) {
  for (; t != nullptr; t = t->parent())
    if (const auto* v = t->gameObject().GetComponent<kit::VehicleController>()) return v;
  return nullptr;
}

// The orbit's swing back behind the bus: after this long untouched while the bus moves faster
// than kOrbitReturnSpeed (m/s), or this long while it stands; at kOrbitReturnRate (1/s).
constexpr float kOrbitHoldSeconds = 1.5f;
constexpr float kOrbitStandingHoldSeconds = 5;
constexpr float kOrbitReturnSpeed = 0.5f;
constexpr float kOrbitReturnRate = 1.2f;
}  // namespace

void VehicleCameraController::followStep(float dt) {
  engine::Transform* t = target.get();
  if (t == nullptr) return;
  engine::Transform& cam = *m_transform;
  const CameraSmoothFollowSettings& s = smoothFollowSettings;
  const Vec3 targetPos = t->position();
  Vec3 ahead = t->forward();
  ahead.y = 0;
  // On a bus the camera looks back only while the player is reversing. Standing, creeping,
  // rolling back off a wall or after letting go of reverse, it heads straight back behind,
  // so a player pulling away never drives toward the camera.
  const kit::VehicleController* bus = busOf(t);
  const bool lookBack = bus == nullptr || bus->throttleInput < 0;

  // A frozen frame (time scale 0) has no velocity to measure; dividing by it would poison the
  // heading with infinities.
  if (dt > 0) {
    Vec3 v = (targetPos - m_smoothLastPos) / dt;
    v.y = 0;
    const bool moving = glm::length(v) > 1.0f;
    const bool backwards = glm::dot(v, ahead) < 0;
    // A bus shoved sideways by a knock is not heading that way: only travel near its own
    // heading (a drift through a bend) turns the camera.
    const bool along =
        moving && glm::length(ahead) > 1e-3f && glm::dot(glm::normalize(v), glm::normalize(ahead)) > kAlongHeading;
    if (moving && (lookBack || along)) {
      // Pulling away after reversing (or after bouncing off a wall): the remembered backward
      // travel is dropped, so that the camera swings back behind the bus at once instead of
      // waiting for the smoothing to wear it off.
      if (!backwards && glm::dot(m_smoothVelocity, ahead) < 0) m_smoothVelocity = v;
      m_smoothVelocity = lerp(m_smoothVelocity, v, s.velocityDamping * dt);
      m_smoothTargetAngle = std::atan2(m_smoothVelocity.x, m_smoothVelocity.z) * math::kRad2Deg;
    } else if (!lookBack && glm::length(ahead) > 1e-3f) {
      m_smoothVelocity = glm::normalize(ahead) * 2.0f;
      m_smoothTargetAngle = std::atan2(ahead.x, ahead.z) * math::kRad2Deg;
    }
  }
  Vec3 step = targetPos - m_smoothLastPos;
  step.y = 0;
  m_smoothLastPos = targetPos;
  if (!s.followVelocity) {
    float hold = 0;
    if (bus == nullptr && dt > 0 && walkerComesBack(*t, step, dt, &hold))
      m_smoothTargetAngle = hold;
    else
      m_smoothTargetAngle = t->eulerAngles().y;
  }

  // The easing carries on from where the follow left the camera, not from where scenery
  // pushed it: otherwise a camera lifted over a wall would drift upward, or one pulled in
  // low would take seconds to climb back. Anyone else moving the camera (the shake, a snap)
  // is taken as it stands.
  const bool ours = m_followSet && glm::length(cam.position() - m_setPosition) < 1e-3f;
  const float fromYaw = ours ? m_followYaw : cam.eulerAngles().y;
  const float fromHeight = ours ? m_followHeight : cam.position().y;
  const float wantedHeight = targetPos.y + s.height;
  const float height = math::lerp(fromHeight, wantedHeight, s.heightDamping * dt);
  const Vec3 look = targetPos + math::up() * (s.height * s.viewHeightRatio);
  auto placeAt = [&](float y) {
    Vec3 p = targetPos - (math::angleAxis(y, math::up()) * math::forward()) * s.distance;
    p.y = height;
    return p;
  };

  // Swinging round from in front of the bus to behind it, the camera goes round the open
  // side: beside a building the shorter way would take it through the wall and over the roof.
  float turn = math::deltaAngle(fromYaw, m_smoothTargetAngle);
  if (std::fabs(turn) < kSwingDone) m_swingWay = 0;
  if (m_swingWay == 0 && std::fabs(turn) > kSwingWide && s.height > 0) {
    const float way = turn > 0 ? 1.0f : -1.0f;
    const float shortRoom = room(look, placeAt(fromYaw + turn / 2));
    const float longRoom = room(look, placeAt(fromYaw + turn / 2 + 180));
    m_swingWay = shortRoom < 0.9f && longRoom > shortRoom + 0.2f ? -way : way;
  }
  if (m_swingWay != 0 && turn * m_swingWay < 0) turn += 360 * m_swingWay;
  const float yaw = fromYaw + turn * math::clamp01(s.rotationDamping * dt);

  Vec3 pos = placeAt(yaw);
  // A camera dipped under the target (the stunt tracks' low view) is meant to look through
  // the deck; from above, a wall or a building behind the bus pulls the camera in before it
  // comes between them.
  Vec3 aim = look;
  if (s.height > 0) {
    pos = keepClear(look, pos, dt);
    // Drawn in over the bus, the camera looks on past its nose: aimed at the bus itself it
    // would see little but roof.
    Vec3 onward = look - pos;
    onward.y = 0;
    const float across = glm::length(onward);
    if (m_pullIn < 1 && across > 1e-3f) aim += onward / across * (s.distance * (1 - m_pullIn) * kLookPastNose);
  }
  cam.setPosition(pos);
  cam.lookAt(aim);
  m_followSet = true;
  m_setPosition = cam.position();
  m_followYaw = yaw;
  m_followHeight = height;
}

const kit::VehicleController* VehicleCameraController::busOf(engine::Transform* t) {
  if (t != m_seenTarget) {
    m_seenTarget = t;
    m_targetBus = vehicleOf(t);
    // A walker just handed the camera is looked at from behind, whichever way it faces;
    // holding the side starts with its first walk.
    m_walkAnchored = false;
    m_walked = false;
    m_walkStill = 1;
  }
  return m_targetBus;
}

// A walker sent back toward the camera is coming the way the player looks: swinging round
// behind it would turn the joystick's "up" into "down" for the next push, so the camera holds
// the side it had when the walker set off and lets the walker come to it.
bool VehicleCameraController::walkerComesBack(const engine::Transform& walker, const Vec3& step, float dt, float* yaw) {
  // Physics steps do not fall on every frame, so a walker counts as stopped only once it has
  // stood for a moment; a jump (the walker put down at a door) is not a walk.
  const float moved = glm::length(step);
  m_walkStill = moved > 0.8f * dt && moved < 0.5f ? 0 : m_walkStill + dt;
  const float camYaw = m_transform->eulerAngles().y;
  if (m_walkStill == 0) {
    if (!m_walkAnchored) m_walkAnchorYaw = camYaw;
    m_walkAnchored = m_walked = true;
  } else if (m_walkStill > 0.3f) {
    m_walkAnchored = false;
  }
  *yaw = m_walkAnchored ? m_walkAnchorYaw : camYaw;
  return m_walked && std::abs(math::deltaAngle(*yaw, walker.eulerAngles().y)) > kTowardCamera;
}

Vec3 VehicleCameraController::pulledIn(const Vec3& look, const Vec3& wanted, float f) const {
  // The nearer the camera is drawn in, the higher it climbs, so that it looks down over the
  // bus instead of sinking onto its roof.
  const CameraSmoothFollowSettings& s = smoothFollowSettings;
  Vec3 across = wanted - look;
  const float rise = across.y + s.height * kPullInRise * (1 - f);
  across.y = 0;
  return look + across * f + math::up() * rise;
}

Vec3 VehicleCameraController::keepClear(const Vec3& look, const Vec3& wanted, float dt) {
  const CameraSmoothFollowSettings& s = smoothFollowSettings;
  Vec3 across = wanted - look;
  across.y = 0;
  const float reach = glm::length(across);
  if (reach < 1e-3f) {
    m_pullIn = 1;
    return wanted;
  }
  const float nearest = std::clamp(s.minDistance / reach, 0.0f, 1.0f);
  // The centre ray alone rules most places out; only a place it leaves open gets the rays
  // round it as well, since every query costs the same whatever it meets.
  auto clear = [&](float f) {
    const Vec3 p = pulledIn(look, wanted, f);
    const float len = glm::length(p - look) - 1e-3f;
    return clearDistance(look, p, Rays::Centre) >= len && clearDistance(look, p, Rays::Round) >= len;
  };
  // The farthest clear place on the way in, from the full distance down to the nearest.
  constexpr int kSteps = 6;
  float f = nearest;
  bool found = false;
  for (int i = 0; i < kSteps && !found; ++i) {
    const float g = 1 - (1 - nearest) * static_cast<float>(i) / kSteps;
    if (clear(g)) f = g, found = true;
  }
  // Drawn in at once, let out again briskly once the way back is clear.
  if (m_pullIn < 0 || f < m_pullIn || dt <= 0)
    m_pullIn = f;
  else
    m_pullIn = math::lerp(m_pullIn, f, kClearOutRate * dt);
  if (m_pullIn >= 1 - 1e-4f) return wanted;
  Vec3 p = pulledIn(look, wanted, m_pullIn);
  if (found && m_pullIn == f) return p;
  // Letting out, or hemmed in on every side: stop short of whatever is in the way.
  const Vec3 d = p - look;
  const float len = glm::length(d);
  const float keep = std::min(clearDistance(look, p, Rays::Centre), clearDistance(look, p, Rays::Round));
  if (keep < len) p = look + d * (std::max(keep, 0.0f) / len);
  return p;
}

float VehicleCameraController::room(const Vec3& look, const Vec3& at) {
  const float full = glm::length(at - look);
  return full > 1e-3f ? clearDistance(look, at, Rays::Centre) / full : 1.0f;
}

float VehicleCameraController::clearDistance(const Vec3& from, const Vec3& to, Rays rays) {
  const CameraSmoothFollowSettings& s = smoothFollowSettings;
  const Vec3 d = to - from;
  const float full = glm::length(d);
  if (full < 1e-4f) return full;
  const Vec3 dir = d / full;
  const float margin = std::max(0.0f, s.wallMargin);
  // Five rays stand in for a ball the size of the margin round the camera's path.
  Vec3 side = glm::cross(dir, math::up());
  if (glm::length(side) < 1e-3f) side = Vec3(1, 0, 0);
  side = glm::normalize(side) * margin;
  const Vec3 lift = glm::normalize(glm::cross(side, dir)) * margin;
  const Vec3 offsets[] = {Vec3(0), side, -side, lift, -lift};
  const std::size_t first = rays == Rays::Centre ? 0 : 1, last = rays == Rays::Centre ? 1 : 5;
  float nearest = full + margin;
  for (std::size_t i = first; i < last; ++i) {
    const Vec3& o = offsets[i];
    Vec3 start = from + o;
    float travelled = 0;
    // Only scenery counts: the bus, traffic and knocked-over props move out of the way.
    for (int tries = 0; tries < 4 && travelled < nearest; ++tries) {
      engine::RaycastHit hit;
      if (!engine::Physics::Raycast(start, dir, nearest - travelled, engine::Physics::DefaultRaycastLayers, hit)) break;
      if (hit.rigidbody == nullptr) {
        nearest = std::min(nearest, travelled + hit.distance);
        break;
      }
      travelled += hit.distance + 0.05f;
      start = from + o + dir * travelled;
    }
  }
  return std::min(full, nearest - margin);
}

void VehicleCameraController::orbitStep(float dt) {
  engine::Transform* t = target.get();
  if (t == nullptr) return;
  engine::Transform& cam = *m_transform;
  CameraOrbitSettings& o = orbitSettings;

  if (isdrag) {
    const engine::Input& in = input();
    m_orbitX += in.GetAxis("Mouse X") * o.horizontalSpeed;
    m_orbitY -= in.GetAxis("Mouse Y") * o.verticalSpeed;
    o.distance -= in.GetAxis("Mouse ScrollWheel") * o.distanceSpeed;
    m_orbitIdle = 0;
  } else {
    m_orbitIdle += dt;
    // A view the player turned stays put for a while when the bus stands, so it can be
    // looked round; once the bus moves, or after a longer wait, the view drifts back behind
    // it, or after a turn the road ahead would be off the screen.
    const kit::VehicleController* bus = busOf(t);
    const bool moving = bus != nullptr && std::fabs(bus->speed()) > kOrbitReturnSpeed;
    if (bus != nullptr && (m_orbitIdle > kOrbitStandingHoldSeconds || (moving && m_orbitIdle > kOrbitHoldSeconds))) {
      const float behind = t->eulerAngles().y;
      m_orbitX += math::deltaAngle(m_orbitX, behind) * std::min(1.0f, kOrbitReturnRate * dt);
    }
  }
  m_orbitY = std::clamp(m_orbitY, o.minVerticalAngle, o.maxVerticalAngle);
  o.distance = std::clamp(o.distance, o.minDistance, o.maxDistance);

  m_orbitDistance = math::lerp(m_orbitDistance, o.distance, o.distanceDamping * dt);
  const engine::Quat wanted = math::fromEuler({m_orbitY, m_orbitX, 0});
  const engine::Quat rot = math::slerp(cam.rotation(), wanted, dt * o.orbitDamping);
  cam.setRotation(rot);
  cam.setPosition(t->position() + rot * Vec3(0, 0, -m_orbitDistance));
}

void VehicleCameraController::describe(engine::Kind<VehicleCameraController>& k) {
  using C = VehicleCameraController;
  k.field("mode", &C::mode)
      .field("target", &C::target)
      .field("changeCameraKey", &C::changeCameraKey)
      .field("orbitSettings", &C::orbitSettings)
      .field("smoothFollowSettings", &C::smoothFollowSettings)
      .field("OrbitImage", &C::OrbitImage)
      .state("m_transform", &C::m_transform)
      .state("m_prevMode", &C::m_prevMode)
      .state("m_smoothLastPos", &C::m_smoothLastPos)
      .state("m_smoothVelocity", &C::m_smoothVelocity)
      .state("m_smoothTargetAngle", &C::m_smoothTargetAngle)
      .state("m_orbitX", &C::m_orbitX)
      .state("m_orbitY", &C::m_orbitY)
      .state("m_orbitDistance", &C::m_orbitDistance)
      .state("isdrag", &C::isdrag)
      .op("CameraButtonClicked", &C::CameraButtonClicked)
      .op("isdragging", &C::isdragging)
      .op("ResetCamera", &C::ResetCamera)
      .op("SnapBehind", &C::SnapBehind);
}

}  // namespace game
