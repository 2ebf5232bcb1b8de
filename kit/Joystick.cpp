#include "kit/Joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Registry.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/UILayout.h"
#include "engine/World.h"

namespace kit {

using engine::Vec2;

namespace {
float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
// Within the unit circle, with the dead zone taken out so that the push still reaches 1.
Vec2 shape(Vec2 v, float deadZone) {
  const float len = length(v);
  if (len < 1e-6f) return {0, 0};
  // The cap at 0.95 keeps the divisor below from reaching zero.
  const float dz = std::clamp(deadZone, 0.0f, 0.95f);
  const float clipped = std::min(len, 1.0f);
  if (clipped <= dz) return {0, 0};
  // With a dead zone of 0.1, a push of 0.55 gives 0.45 / 0.9 = 0.5, so the value grows from 0
  // without a step at the edge.
  return v / len * ((clipped - dz) / (1 - dz));
}
}  // namespace

void Joystick::Start() {
  auto* trigger = gameObject().GetComponent<engine::EventTrigger>();
  if (trigger == nullptr) trigger = &gameObject().AddComponent<engine::EventTrigger>();
  auto entry = [&](const char* op) {
    engine::UIBinding b;
    b.call = gameObject().path() + ":Joystick." + op;
    b.target.reset(&gameObject());
    b.kind = "Joystick";
    b.op = op;
    return b;
  };
  trigger->pointerDown.push_back(entry("PressEvent"));
  trigger->drag.push_back(entry("DragEvent"));
  trigger->pointerUp.push_back(entry("ReleaseEvent"));
}

void Joystick::PressEvent() {
  // The ring may have moved with the screen size since the last press.
  for (const auto& e : engine::ui::layout(world(), world().screenSize))
    if (e.object == &gameObject()) {
      centre_ = e.rect.center();
      pixelsPerUnit_ = e.scale;
    }
  held_ = true;
  // The knob jumps to the pointer at once, without waiting for a drag.
  pointAt(input().mousePosition);
}

void Joystick::DragEvent() {
  if (held_) pointAt(input().mousePosition);
}

void Joystick::ReleaseEvent() {
  held_ = false;
  pointerPush_ = {0, 0};
}

void Joystick::pointAt(Vec2 screen) {
  // At a canvas scale of 2 the default range of 70 is 140 pixels, so 70 pixels to the right reads
  // 0.5. The minimum of 1 prevents division by zero.
  const float range = std::max(1.0f, handleRange * pixelsPerUnit_);
  const Vec2 push = (screen - centre_) / range;
  const float len = length(push);
  pointerPush_ = len > 1 ? push / len : push;
}

Vec2 Joystick::fromDevices() const {
  const engine::Input& in = input();
  Vec2 v{0, 0};
  if (keys) {
    auto k = [&in](const char* a, const char* b) { return in.GetKey(a) || in.GetKey(b) ? 1.0f : 0.0f; };
    v.x = k("D", "RightArrow") - k("A", "LeftArrow");
    v.y = k("W", "UpArrow") - k("S", "DownArrow");
  }
  v.x += in.GetAxis("LeftStick X");
  v.y += in.GetAxis("LeftStick Y");
  const float len = length(v);
  // W and D together give (1, 1), which is scaled to about 0.71 each so that diagonals are no
  // stronger.
  return len > 1 ? v / len : v;
}

void Joystick::Update() {
  const Vec2 devices = fromDevices();
  // A held pointer outranks the devices, even when it rests at the centre.
  const Vec2 push = held_ ? pointerPush_ : devices;
  value_ = shape(push, deadZone);
  if (held_ || length(devices) > 0) {
    knob_ = push;
  } else {
    // Let go: the value is 0 at once, the knob eases home in real time (also while paused).
    const float k = std::exp(-std::max(0.0f, springBack) * time().unscaledDeltaTime);
    knob_ = length(knob_) < 1e-3f ? Vec2(0, 0) : knob_ * k;
  }
  showKnob(knob_);
}

void Joystick::showKnob(Vec2 push) {
  engine::SceneObject* knob = handle.get();
  if (knob == nullptr) return;
  if (auto* rt = knob->GetComponent<engine::RectTransform>()) rt->anchoredPosition = push * handleRange;
}

// Drops the hold as well, since a release may not arrive while hidden and the old push would
// return on showing.
void Joystick::OnDisable() {
  held_ = false;
  pointerPush_ = value_ = knob_ = Vec2(0, 0);
  showKnob(knob_);
}

void Joystick::describe(engine::Kind<Joystick>& k) {
  using J = Joystick;
  k.field("handle", &J::handle)
      .field("handleRange", &J::handleRange)
      .field("deadZone", &J::deadZone)
      .field("springBack", &J::springBack)
      .field("keys", &J::keys)
      .state("value", &J::value_)
      .state("held", &J::held_)
      .op("PressEvent", &J::PressEvent)
      .op("DragEvent", &J::DragEvent)
      .op("ReleaseEvent", &J::ReleaseEvent);
}

void ButtonKey::Update() {
  const engine::Input& in = input();
  if (!(in.GetKeyDown(key) || (!altKey.empty() && in.GetKeyDown(altKey)))) return;
  auto* button = gameObject().GetComponent<engine::Button>();
  if (button == nullptr || !button->isActiveAndEnabled() || !button->interactable) return;
  engine::PointerEvent click;
  click.type = engine::PointerEvent::Click;
  click.target.reset(&gameObject());
  // Sends a regular click through the UI, so the button's own bindings run as for a finger.
  engine::ui::dispatchPointer(world(), click);
}

void ButtonKey::describe(engine::Kind<ButtonKey>& k) {
  k.field("key", &ButtonKey::key).field("altKey", &ButtonKey::altKey);
}

}  // namespace kit
