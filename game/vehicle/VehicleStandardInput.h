#pragma once
// The vehicle input adapter: the one place that turns the player's controls into the
// driven bus's vehicle inputs, once per physics step.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "kit/VehicleController.h"

namespace game {

class VehicleStandardInput : public engine::Component {
 public:
  engine::Ref<kit::VehicleController> target;
  bool continuousForwardAndReverse = true;
  std::string steerAxis = "Horizontal";
  std::string throttleAndBrakeAxis = "Vertical";
  std::string resetVehicleKey = "Return";
  static bool istilt;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  void SetRaceInput(float race);
  void brakedown();
  void brakeup();
  // Steering held at `steer`; tilt steering off.
  void SetSteerInput(float steer);
  // Steering comes from the device tilt from now on.
  void SetTilt();
  // The on-screen pedals and steering buttons went out of sight: whatever held them lets go.
  void letGoOfControls();
  void ResetCar();
  void ResetFromCheckPoint();
  float steerInput() const { return MySteerInput; }
  struct Pedals {
    float throttle = 0, brake = 0;
  };
  // One pedal value for both directions: by the bus's speed it drives, brakes or reverses.
  static Pedals forwardReverse(float speed, float forward, float reverse);
  static void describe(engine::Kind<VehicleStandardInput>& k);

 private:
  void setKinematic(bool on);
  void setDrag(float drag);
  float MyRaceInput = 0;
  float MySteerInput = 0;
  bool m_doReset = false;
  int currentMode = 0;
};

// The on-screen steering wheel: turned under the finger, springs back when released.
class SteeringWheel : public engine::Component {
 public:
  engine::ObjectRef UI_Element;
  float maximumSteeringAngle = 200;
  float wheelReleasedSpeed = 200;
  float wheelAngle = 0;
  engine::ObjectRef InputController;

  void Start() override;
  void Update() override;
  void OnDisable() override;
  float GetClampedValue() const { return wheelAngle / maximumSteeringAngle; }
  float GetAngle() const { return wheelAngle; }
  void PressEvent();
  void DragEvent();
  void ReleaseEvent();
  static void describe(engine::Kind<SteeringWheel>& k);

 private:
  float angleTo(engine::Vec2 p) const;
  void takeCentre();
  void drag(engine::Vec2 p);
  // Where the pointer of the running UI event is; the mouse when called from elsewhere.
  engine::Vec2 eventPosition() const;
  // The event comes from the finger that grabbed the wheel.
  bool fromHoldingPointer() const;
  engine::Vec2 centerPoint{0, 0};
  float wheelPrevAngle = 0;
  bool wheelBeingHeld = false;
  std::int64_t holdingPointer_ = 0;
};

}  // namespace game
