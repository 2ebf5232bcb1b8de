#include "game/vehicle/VehicleStandardInput.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Looks.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "engine/UILayout.h"
#include "engine/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/Lookup.h"
#include "game/missions/CheckPointScript.h"
#include "game/progress/GameplayScript.h"
#include "game/progress/StoredChoices.h"
#include "game/vehicle/VehicleNitro.h"

namespace game {

using engine::need;

bool VehicleStandardInput::istilt = false;

void VehicleStandardInput::Awake() { currentMode = stored::mode(store()); }

// Only a fallback to a controller on this same object; Start replaces target with the selected
// bus, or with null when none is selected.
void VehicleStandardInput::OnEnable() {
  if (!target) target = gameObject().GetComponent<kit::VehicleController>();
}

void VehicleStandardInput::Start() {
  // The flag is static, so a value left by an earlier instance would otherwise carry over.
  istilt = false;
  MyRaceInput = 0;
  MySteerInput = 0;
  engine::SceneObject* bus = GameplayScript::SelectedVehicleCar.get();
  target = bus ? bus->GetComponent<kit::VehicleController>() : nullptr;
}

void VehicleStandardInput::Update() {
  if (istilt) MySteerInput = input().acceleration.x;
  // A key-down shows for a single frame, which may have no physics step, so it is latched here
  // until FixedUpdate consumes it.
  if (target && input().GetKeyDown(resetVehicleKey)) m_doReset = true;
}

void VehicleStandardInput::FixedUpdate() {
  kit::VehicleController* bus = target.get();
  if (bus == nullptr) return;
  float steer = 0, forward = 0, reverse = 0;
  if (world().platform().platform == engine::RuntimePlatform::Editor) {
    steer = std::clamp(input().GetAxis(steerAxis), -1.0f, 1.0f);
    forward = std::clamp(input().GetAxis(throttleAndBrakeAxis), 0.0f, 1.0f);
    // The one axis is split by sign into two pedals: -0.6 gives forward 0 and reverse 0.6.
    reverse = std::clamp(-input().GetAxis(throttleAndBrakeAxis), 0.0f, 1.0f);
  } else {
    // A desktop's steering keys and a pad's stick (the steering axis) steer whatever is on
    // screen; with tilt they tip the imaginary phone instead, so they are not added twice.
    const float keys = istilt ? 0.0f : input().GetAxis(steerAxis);
    // The sum can pass full lock, for example 0.8 from the screen plus 0.5 from the keys, hence
    // the clamp to 1.
    steer = std::clamp(MySteerInput + keys, -1.0f, 1.0f);
    forward = std::clamp(MyRaceInput, 0.0f, 1.0f);
    reverse = std::clamp(-MyRaceInput, 0.0f, 1.0f);
  }
  float handbrake = 0;
  // Once the run is over the player's steering is overridden with full left lock and the
  // handbrake. The pedals are overridden further down, after the pedal mode has been chosen, so
  // that no mode can undo the stop.
  if (CheckPointScript::isOver) {
    steer = -1;
    handbrake = 1;
  }
  float throttle = 0, brake = 0;
  if (continuousForwardAndReverse) {
    const Pedals p = forwardReverse(bus->speed(), forward, reverse);
    throttle = p.throttle;
    brake = p.brake;
  } else if (input().GetKey("LeftControl") || input().GetKey("RightControl")) {
    // With Control held the reverse pedal drives backwards at once instead of braking, and the
    // forward pedal is ignored.
    throttle = -reverse;
  } else {
    throttle = forward;
    brake = reverse;
  }
  // Past the finish the bus is brought to a stop on all its wheels, not left to coast.
  if (CheckPointScript::isOver) {
    throttle = 0;
    brake = 1;
  }
  bus->steerInput = steer;
  bus->throttleInput = throttle;
  bus->brakeInput = brake;
  bus->handbrakeInput = handbrake;
  // The reset comes after the inputs are written and is cleared here, so one request rights the
  // bus once, however many frames asked for it.
  if (m_doReset) {
    bus->ResetVehicle();
    m_doReset = false;
  }
}

// Speeds and pedals within 0.1 count as zero. At v = 5 a full reverse pedal gives {0, 1}, which
// brakes; once v has dropped to 0.1 the same pedal gives {-1, 0}, which backs up. At v = -3 a full
// forward pedal gives {0, 1} until the bus has nearly stopped, then {1, 0}. With both pedals down
// at a standstill, reverse wins.
VehicleStandardInput::Pedals VehicleStandardInput::forwardReverse(float v, float forward, float reverse) {
  constexpr float kDead = 0.1f;
  if (v > kDead) return {forward, reverse};
  if (reverse > kDead) return {-reverse, 0};
  if (forward > kDead) return v < -kDead ? Pedals{0, forward} : Pedals{forward, 0};
  return {};
}

void VehicleStandardInput::setKinematic(bool on) {
  need(target->gameObject().GetComponent<engine::Rigidbody>(), "a Rigidbody on the bus").isKinematic = on;
}

void VehicleStandardInput::setDrag(float drag) {
  need(target->gameObject().GetComponent<engine::Rigidbody>(), "a Rigidbody on the bus").drag = drag;
}

// Releases a bus that was held kinematic, since a kinematic body would not respond to drive
// forces. In mode 3 it also takes off the drag that brakedown puts on.
void VehicleStandardInput::SetRaceInput(float race) {
  setKinematic(false);
  MyRaceInput = race;
  if (currentMode == 3) setDrag(0);
  engine::Transform* body = target->transform().find("body");
  engine::Transform* flare = body ? body->find("BackLightFlare") : nullptr;
  // The race value is already stored at this point, so a bus model without the flare still gets
  // its input before the exception leaves.
  if (flare == nullptr) throw engine::MissingReference("the bus has no body/BackLightFlare");
  // Both flares follow the sign alone: -0.2 lights them, 0 and above puts them out.
  const bool reversing = race < 0;
  need(flare->gameObject().GetComponent<engine::LensFlare>(), "a LensFlare on BackLightFlare").setEnabled(reversing);
  need(flare->child(0).gameObject().GetComponent<engine::LensFlare>(), "a LensFlare under BackLightFlare")
      .setEnabled(reversing);
}

// Works as a full reverse pedal, so with continuousForwardAndReverse it brakes a rolling bus and
// then backs it up. Unlike SetRaceInput it leaves the flares alone.
void VehicleStandardInput::brakedown() {
  setKinematic(false);
  if (currentMode == 3) setDrag(50);
  MyRaceInput = -1;
}

void VehicleStandardInput::brakeup() { MyRaceInput = 0; }

// A control hidden under a finger or a held key never hears its release; the bus would
// otherwise drive on the pedal pressed before the driver got out as soon as it is freed.
void VehicleStandardInput::letGoOfControls() {
  MyRaceInput = 0;
  if (!istilt) MySteerInput = 0;
}

void VehicleStandardInput::SetSteerInput(float steer) {
  istilt = false;
  MySteerInput = steer;
}

// Takes a first reading at once, so a physics step before the next Update does not use the old
// steering value.
void VehicleStandardInput::SetTilt() {
  istilt = true;
  MySteerInput = input().acceleration.x;
}

// Rights the bus where it stands at the next physics step; ResetFromCheckPoint moves it to a
// checkpoint instead.
void VehicleStandardInput::ResetCar() { m_doReset = true; }

void VehicleStandardInput::ResetFromCheckPoint() {
  engine::SceneObject* bus = target ? &target->gameObject() : GameplayScript::SelectedVehicleCar.get();
  VehicleNitro* nitro = bus ? bus->GetComponent<VehicleNitro>() : nullptr;
  if (nitro == nullptr) {
    engine::Log::Info("VehicleNitro not on the bus; skipped Resetcar()");
    return;
  }
  // Resetcar ignores the request while the bus is smashed into a hurdle, as a revive is then due.
  nitro->Resetcar();
}

void VehicleStandardInput::describe(engine::Kind<VehicleStandardInput>& k) {
  using V = VehicleStandardInput;
  k.field("target", &V::target)
      .field("continuousForwardAndReverse", &V::continuousForwardAndReverse)
      .field("steerAxis", &V::steerAxis)
      .field("throttleAndBrakeAxis", &V::throttleAndBrakeAxis)
      .field("resetVehicleKey", &V::resetVehicleKey)
      .state("MyRaceInput", &V::MyRaceInput)
      .state("MySteerInput", &V::MySteerInput)
      .state("m_doReset", &V::m_doReset)
      .state("currentMode", &V::currentMode)
      .op("SetRaceInput", &V::SetRaceInput)
      .op("brakedown", &V::brakedown)
      .op("brakeup", &V::brakeup)
      .op("SetSteerInput", &V::SetSteerInput)
      .op("SetTilt", &V::SetTilt)
      .op("ResetCar", &V::ResetCar)
      .op("ResetFromCheckPoint", &V::ResetFromCheckPoint);
}

// ---------------------------------------------------------------- steering wheel

void SteeringWheel::Start() {
  engine::SceneObject& wheel = *UI_Element;
  auto* trigger = wheel.GetComponent<engine::EventTrigger>();
  if (trigger == nullptr) trigger = &wheel.AddComponent<engine::EventTrigger>();
  auto entry = [&](const char* op) {
    engine::UIBinding b;
    b.call = gameObject().path() + ":SteeringWheel." + op;
    b.target.reset(&gameObject());
    b.kind = "SteeringWheel";
    b.op = op;
    return b;
  };
  trigger->pointerDown.push_back(entry("PressEvent"));
  trigger->drag.push_back(entry("DragEvent"));
  trigger->pointerUp.push_back(entry("ReleaseEvent"));
  takeCentre();
}

// Taken again at every press: the screen may have changed size since the level started (a
// phone's browser hides its toolbar or goes full screen, a window is resized), and a stale
// centre turns the wheel by the wrong amount for the thumb's arc.
void SteeringWheel::takeCentre() {
  if (!UI_Element) return;
  for (const auto& e : engine::ui::layout(world(), world().screenSize))
    if (e.object == UI_Element.get()) centerPoint = e.rect.center();
}

float SteeringWheel::angleTo(engine::Vec2 p) const {
  const engine::Vec2 d = p - centerPoint;
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  // At the exact centre there is no direction, and dividing by the length would give NaN.
  if (len < 1e-6f) return 0;
  // Screen up is +y: the pointer position here has its origin at the bottom left.
  return std::acos(std::clamp(d.y / len, -1.0f, 1.0f)) * engine::math::kRad2Deg;
}

// angleTo is unsigned, 0 at the top and 180 at the bottom, so the side of the centre decides the
// sign. Going from 30 to 50 degrees on the right adds 20; the same change on the left subtracts
// 20.
void SteeringWheel::drag(engine::Vec2 p) {
  const float a = angleTo(p);
  const engine::Vec2 d = p - centerPoint;
  // Within 20 pixels of the centre a tiny movement swings the angle widely, so it does not turn
  // the wheel. The previous angle is still updated below, which avoids a jump when the pointer
  // leaves that zone.
  if (std::sqrt(d.x * d.x + d.y * d.y) > 20) {
    if (p.x > centerPoint.x)
      wheelAngle += a - wheelPrevAngle;
    else
      wheelAngle -= a - wheelPrevAngle;
  }
  wheelAngle = std::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
  wheelPrevAngle = a;
}

engine::Vec2 SteeringWheel::eventPosition() const {
  const engine::PointerEvent* e = engine::ui::currentEvent();
  return e ? e->position : input().mousePosition;
}

bool SteeringWheel::fromHoldingPointer() const {
  const engine::PointerEvent* e = engine::ui::currentEvent();
  // A call from outside a UI event has no pointer to compare and counts as the holder.
  return e == nullptr || e->pointerId == holdingPointer_;
}

void SteeringWheel::PressEvent() {
  // With a thumb on the accelerator, the mouse position is that thumb's: the wheel follows
  // the finger that pressed it, and only that one, until it lets go.
  if (wheelBeingHeld && !fromHoldingPointer()) return;
  const engine::PointerEvent* e = engine::ui::currentEvent();
  holdingPointer_ = e ? e->pointerId : 0;
  wheelBeingHeld = true;
  takeCentre();
  wheelPrevAngle = angleTo(eventPosition());
}

void SteeringWheel::DragEvent() {
  if (!wheelBeingHeld || !fromHoldingPointer()) return;
  drag(eventPosition());
}

void SteeringWheel::ReleaseEvent() {
  if (!wheelBeingHeld || !fromHoldingPointer()) return;
  // Takes in the last bit of movement before letting go; from then on Update turns the wheel back.
  drag(eventPosition());
  wheelBeingHeld = false;
}

// Hidden with a finger on it, the wheel is let go there and then, not turned on when it is back.
void SteeringWheel::OnDisable() {
  wheelBeingHeld = false;
  wheelAngle = 0;
}

void SteeringWheel::Update() {
  if (!wheelBeingHeld && std::abs(wheelAngle) > 1e-4f) {
    const float step = wheelReleasedSpeed * time().deltaTime;
    // Stops at 0 instead of overshooting: at 200 degrees per second and a 0.02 s frame the step is
    // 4, so an angle of 3 becomes 0 and 10 becomes 6.
    if (std::abs(step) > std::abs(wheelAngle))
      wheelAngle = 0;
    else
      wheelAngle += wheelAngle > 0 ? -step : step;
  }
  // Positive z rotation runs counter-clockwise, so the sign is flipped to show a right turn as
  // clockwise.
  if (UI_Element) UI_Element->transform().setLocalEulerAngles({0, 0, -wheelAngle});
  if (InputController) {
    // Finds receivers by operation name, not by type. An angle of 100 with a maximum of 200 sends
    // 0.5. The value goes out at rest too, and VehicleStandardInput turns tilt steering off on
    // each such call.
    for (const auto& c : InputController->components())
      if (c->kind().op("SetSteerInput")) engine::Registry::call(*c, "SetSteerInput", GetClampedValue());
  }
}

void SteeringWheel::describe(engine::Kind<SteeringWheel>& k) {
  using S = SteeringWheel;
  k.field("UI_Element", &S::UI_Element)
      .field("maximumSteeringAngle", &S::maximumSteeringAngle)
      .field("wheelReleasedSpeed", &S::wheelReleasedSpeed)
      .field("wheelAngle", &S::wheelAngle)
      .field("InputController", &S::InputController)
      .state("centerPoint", &S::centerPoint)
      .state("wheelPrevAngle", &S::wheelPrevAngle)
      .state("wheelBeingHeld", &S::wheelBeingHeld)
      .op("PressEvent", &S::PressEvent)
      .op("DragEvent", &S::DragEvent)
      .op("ReleaseEvent", &S::ReleaseEvent);
}

}  // namespace game
