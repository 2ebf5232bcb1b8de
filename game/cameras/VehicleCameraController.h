#pragma once
// The main camera of the driving view: a chase camera and an orbit camera around the bus.
#include <string>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace kit {
class VehicleController;
}

namespace game {

struct CameraSmoothFollowSettings {
  float distance = 10;
  float height = 5;
  float viewHeightRatio = 0.5f;
  float heightDamping = 2;
  float rotationDamping = 3;
  bool followVelocity = true;
  float velocityDamping = 5;
  // Closest the camera comes to the look-at point when scenery stands behind the bus, and
  // how far it keeps clear of that scenery.
  float minDistance = 3;
  float wallMargin = 0.6f;
  static void describe(engine::Fields<CameraSmoothFollowSettings>& f);
};

struct CameraOrbitSettings {
  float distance = 10;
  float horizontalSpeed = 5;
  float verticalSpeed = 2.5f;
  float distanceSpeed = 10;
  float minVerticalAngle = -20;
  float maxVerticalAngle = 80;
  float minDistance = 5;
  float maxDistance = 50;
  float orbitDamping = 4;
  float distanceDamping = 4;
  static void describe(engine::Fields<CameraOrbitSettings>& f);
};

class VehicleCameraController : public engine::Component {
 public:
  // Values past Front are legal: the camera button keeps counting, and those modes hold the camera.
  enum class Mode { Fixed = 0, SmoothFollow = 1, MouseOrbit = 2, Front = 3 };

  Mode mode = Mode::SmoothFollow;
  engine::TransformRef target;
  std::string changeCameraKey = "C";
  CameraOrbitSettings orbitSettings;
  CameraSmoothFollowSettings smoothFollowSettings;
  engine::Ref<engine::Image> OrbitImage;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void LateUpdate() override;

  // The HUD camera button.
  void CameraButtonClicked();
  // The orbit drag surface's press and release.
  void isdragging(bool _isdrag);
  bool dragging() const { return isdrag; }
  void ResetCamera();
  // Puts the chase camera straight behind the target at once (after the bus was moved).
  void SnapBehind();

  static Mode nextMode(Mode m);
  static void describe(engine::Kind<VehicleCameraController>& k);

 private:
  void followStep(float dt);
  void orbitStep(float dt);
  void showOrbitSurface(bool on);
  void switchMode();
  engine::Vec3 keepClear(const engine::Vec3& look, const engine::Vec3& wanted, float dt);
  engine::Vec3 pulledIn(const engine::Vec3& look, const engine::Vec3& wanted, float f) const;
  // The ray down the middle of the camera's path, or the four round it that make up a ball.
  enum class Rays { Centre, Round };
  float clearDistance(const engine::Vec3& from, const engine::Vec3& to, Rays rays);
  // Share of the way from look to at that scenery leaves open.
  float room(const engine::Vec3& look, const engine::Vec3& at);
  const kit::VehicleController* busOf(engine::Transform* t);
  // Whether a walker that moved by step is coming back toward the camera, whose side then
  // holds at *yaw.
  bool walkerComesBack(const engine::Transform& walker, const engine::Vec3& step, float dt, float* yaw);

  engine::TransformRef m_transform;
  Mode m_prevMode = Mode::SmoothFollow;
  engine::Vec3 m_smoothLastPos{0, 0, 0};
  engine::Vec3 m_smoothVelocity{0, 0, 0};
  float m_smoothTargetAngle = 0;
  float m_orbitX = 0;
  float m_orbitY = 0;
  float m_orbitDistance = 0;
  bool isdrag = false;
  // Seconds since the orbit surface was let go, for the swing back behind a moving bus.
  float m_orbitIdle = 0;
  // How far out the chase camera may stand (1 = the full distance): cut at once by scenery,
  // eased back out.
  float m_pullIn = -1;
  // Where the follow last put the camera, and its eased yaw and height before scenery moved it.
  bool m_followSet = false;
  engine::Vec3 m_setPosition{0, 0, 0};
  float m_followYaw = 0;
  float m_followHeight = 0;
  // The target last looked at and the bus it belongs to (none for a walker), found once per
  // target rather than up its parents every frame.
  const engine::Transform* m_seenTarget = nullptr;
  const kit::VehicleController* m_targetBus = nullptr;
  // The camera's heading when a walker set off: a walker pushed back toward the camera from
  // there is not followed round.
  bool m_walkAnchored = false;
  float m_walkAnchorYaw = 0;
  float m_walkStill = 0;
  bool m_walked = false;
  // Which way a wide swing goes round: +1 or -1 degrees of yaw, 0 while none is under way.
  float m_swingWay = 0;
};

}  // namespace game
