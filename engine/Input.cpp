/*
 * Turns key events into held keys plus one-frame down and up sets, and derives axes from them.
 * Events must arrive before the frame's readers run, and endFrame after them.
 */
#include "engine/Input.h"

namespace engine {

float Input::GetAxis(const std::string& axis) const {
  // A value given to setAxis overrides keys and mouse until clearAxis.
  if (auto it = axes_.find(axis); it != axes_.end()) return it->second;
  auto key = [this](const char* k) { return GetKey(k) ? 1.0f : 0.0f; };
  if (axis == "Horizontal") return key("RightArrow") + key("D") - key("LeftArrow") - key("A");
  if (axis == "Vertical") return key("UpArrow") + key("W") - key("DownArrow") - key("S");
  if (axis == "Mouse X") return mouseDelta.x * 0.1f;
  if (axis == "Mouse Y") return mouseDelta.y * 0.1f;
  if (axis == "Mouse ScrollWheel") return scroll * 0.1f;
  return 0;
}

void Input::keyDown(const std::string& key) {
  // insert reports true only for a key not yet held, so auto-repeat raises no second down.
  if (held_.insert(key).second) down_.insert(key);
}

void Input::keyUp(const std::string& key) {
  if (held_.erase(key) != 0) up_.insert(key);
}

void Input::endFrame() {
  down_.clear();
  up_.clear();
  mouseDelta = {0, 0};
  scroll = 0;
}

void Input::releaseAll() {
  for (const auto& k : held_) up_.insert(k);
  held_.clear();
}

}  // namespace engine
