#include "game/cameras/VehicleCameraController.h"

namespace game {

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

void VehicleCameraController::ResetCamera() {
  m_smoothLastPos = target ? target->position() : engine::Vec3(0, 0, 0);
  m_smoothVelocity = {0, 0, 0};
  m_smoothTargetAngle = target ? target->eulerAngles().y : 0;
  m_orbitDistance = orbitSettings.distance;
  m_prevMode = mode;
}

void VehicleCameraController::describe(engine::Kind<VehicleCameraController>& k) {
  using C = VehicleCameraController;
  k.field("mode", &C::mode)
      .field("target", &C::target)
      .field("changeCameraKey", &C::changeCameraKey)
      .field("orbitSettings", &C::orbitSettings)
      .field("smoothFollowSettings", &C::smoothFollowSettings)
      .field("OrbitImage", &C::OrbitImage)
      .state("m_prevMode", &C::m_prevMode)
      .state("m_smoothLastPos", &C::m_smoothLastPos)
      .state("m_smoothVelocity", &C::m_smoothVelocity)
      .state("m_smoothTargetAngle", &C::m_smoothTargetAngle)
      .state("m_orbitX", &C::m_orbitX)
      .state("m_orbitY", &C::m_orbitY)
      .state("m_orbitDistance", &C::m_orbitDistance)
      .state("isdrag", &C::isdrag)
      .op("ResetCamera", &C::ResetCamera);
}

}  // namespace game
