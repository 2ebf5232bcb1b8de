#pragma once
// The on-screen joystick of the walking driver: a ring on the HUD with a knob that a finger
// or the mouse drags. It reports x and y in -1..1 (right and up positive) and springs back
// when let go. On a desktop WASD or the arrow keys push it, on a gamepad the left stick
// ("LeftStick X" / "LeftStick Y" axes); the knob shows whichever moves it. Hidden, it reads 0.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"

namespace kit {

class Joystick : public engine::Component {
 public:
  engine::ObjectRef handle;  // the knob; none: only the values move
  float handleRange = 70;    // canvas units from the centre at full push
  float deadZone = 0.1f;     // of full push, read as 0
  float springBack = 18;     // how fast the knob returns, per real second
  bool keys = true;          // WASD and the arrows push it

  // Read by the walkers.
  float x() const { return value_.x; }
  float y() const { return value_.y; }
  engine::Vec2 value() const { return value_; }

  // The ring's pointer press, drag and release (bound by the joystick itself at start-up).
  void PressEvent();
  void DragEvent();
  void ReleaseEvent();

  void Start() override;
  void OnDisable() override;
  void Update() override;
  static void describe(engine::Kind<Joystick>& k);

 private:
  void pointAt(engine::Vec2 screen);
  engine::Vec2 fromDevices() const;
  void showKnob(engine::Vec2 push);

  engine::Vec2 value_{0, 0};
  engine::Vec2 knob_{0, 0};    // where the knob is drawn, as a push in -1..1
  engine::Vec2 centre_{0, 0};  // screen pixels, taken at each press
  float pixelsPerUnit_ = 1;    // canvas scale at the press
  bool held_ = false;
  engine::Vec2 pointerPush_{0, 0};
};

// Presses a HUD button from the keyboard or a pad's button: the control must be shown and
// interactable, as a finger on it would need.
class ButtonKey : public engine::Component {
 public:
  std::string key;
  std::string altKey;
  void Update() override;
  static void describe(engine::Kind<ButtonKey>& k);
};

}  // namespace kit
