#include "game/cameras/VehicleCameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Registry.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "game/progress/GameplayScript.h"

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
      .field("velocityDamping", &S::velocityDamping);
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
}  // namespace

void VehicleCameraController::OnEnable() {
  m_transform = &transform();
  // Re-enabled after a hurdle smash, the orbit picks up from wherever the shake left the camera.
  m_orbitDistance = orbitSettings.distance;
  const Vec3 e = m_transform->eulerAngles();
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
}

VehicleCameraController::Mode VehicleCameraController::nextMode(Mode m) {
  if (m == Mode::MouseOrbit) return Mode::SmoothFollow;
  return static_cast<Mode>(static_cast<int>(m) + 1);
}

void VehicleCameraController::CameraButtonClicked() { mode = nextMode(mode); }

void VehicleCameraController::isdragging(bool _isdrag) { isdrag = _isdrag; }

void VehicleCameraController::showOrbitSurface(bool on) {
  // The surface is scene data; a scene without one still gets a working camera.
  engine::Image* img = OrbitImage.get();
  if (img != nullptr && img->gameObject().activeSelf() != on) img->gameObject().SetActive(on);
}

void VehicleCameraController::LateUpdate() {
  if (input().GetKeyDown(changeCameraKey)) mode = nextMode(mode);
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

void VehicleCameraController::followStep(float dt) {
  engine::Transform* t = target.get();
  if (t == nullptr) return;
  engine::Transform& cam = *m_transform;
  const CameraSmoothFollowSettings& s = smoothFollowSettings;
  const Vec3 targetPos = t->position();

  // A frozen frame (time scale 0) has no velocity to measure; dividing by it would poison the
  // heading with infinities.
  if (dt > 0) {
    Vec3 v = (targetPos - m_smoothLastPos) / dt;
    v.y = 0;
    if (glm::length(v) > 1.0f) {
      m_smoothVelocity = lerp(m_smoothVelocity, v, s.velocityDamping * dt);
      m_smoothTargetAngle = std::atan2(m_smoothVelocity.x, m_smoothVelocity.z) * math::kRad2Deg;
    }
  }
  m_smoothLastPos = targetPos;
  if (!s.followVelocity) m_smoothTargetAngle = t->eulerAngles().y;

  const float wantedHeight = targetPos.y + s.height;
  const float yaw = math::lerpAngle(cam.eulerAngles().y, m_smoothTargetAngle, s.rotationDamping * dt);
  const float height = math::lerp(cam.position().y, wantedHeight, s.heightDamping * dt);

  Vec3 pos = targetPos - (math::angleAxis(yaw, math::up()) * math::forward()) * s.distance;
  pos.y = height;
  cam.setPosition(pos);
  cam.lookAt(targetPos + math::up() * (s.height * s.viewHeightRatio));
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
      .op("ResetCamera", &C::ResetCamera);
}

}  // namespace game
