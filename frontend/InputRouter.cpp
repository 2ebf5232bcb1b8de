#include "frontend/InputRouter.h"

#include <algorithm>

#include "engine/UI.h"

namespace frontend {

using engine::ObjectRef;
using engine::PointerEvent;
using engine::SceneObject;
using engine::Vec2;

const std::vector<ControlBinding>& controlBindings() {
  static const std::vector<ControlBinding> kBindings = {
      {Control::Accelerator, {"UpArrow", "W"}, {"Race", "Accelerator", "Accelerate", "Gas"}},
      {Control::Brake, {"DownArrow", "S"}, {"Brake", "Reverse"}},
      {Control::Left, {"LeftArrow", "A"}, {"Left", "SteerLeft", "LeftButton"}},
      {Control::Right, {"RightArrow", "D"}, {"Right", "SteerRight", "RightButton"}},
  };
  return kBindings;
}

std::optional<Control> controlForKey(const std::string& engineKey) {
  for (const auto& b : controlBindings())
    if (std::find(b.keys.begin(), b.keys.end(), engineKey) != b.keys.end()) return b.control;
  return std::nullopt;
}

SceneObject* findControl(const std::vector<engine::ui::Element>& layout, Control control, Vec2 screen) {
  const auto& names = controlBindings()[static_cast<std::size_t>(control)].names;
  for (auto it = layout.rbegin(); it != layout.rend(); ++it) {
    const auto& r = it->rect;
    const bool onScreen = r.w > 0 && r.h > 0 && r.x < screen.x && r.y < screen.y && r.x + r.w > 0 && r.y + r.h > 0;
    if (it->raycastTarget && onScreen && std::find(names.begin(), names.end(), it->object->name) != names.end())
      return it->object;
  }
  return nullptr;
}

SceneObject* controlOf(SceneObject* obj) {
  for (SceneObject* o = obj; o;) {
    auto* b = o->GetComponent<engine::Button>();
    auto* t = o->GetComponent<engine::EventTrigger>();
    if ((b && b->enabled()) || (t && t->enabled())) return o;
    engine::Transform* p = o->transform().parent();
    o = p ? &p->gameObject() : nullptr;
  }
  return obj;
}

// ---------------------------------------------------------------- ControlHolds

void ControlHolds::press(Control c, const std::string& source, const std::vector<engine::ui::Element>& layout,
                         Vec2 screen) {
  Hold& h = holds_[static_cast<int>(c)];
  const bool first = h.sources.empty();
  if (!h.sources.insert(source).second || !first) return;
  SceneObject* target = findControl(layout, c, screen);
  h.target.reset(target);
  if (target == nullptr) return;
  for (const auto& e : layout)
    if (e.object == target) h.at = e.rect.center();
  sink_({PointerEvent::Down, h.target, h.at, {0, 0}, holdPointer(c)});
}

void ControlHolds::release(Control c, const std::string& source) {
  Hold& h = holds_[static_cast<int>(c)];
  if (h.sources.erase(source) == 0 || !h.sources.empty()) return;
  if (h.target) sink_({PointerEvent::Up, h.target, h.at, {0, 0}, holdPointer(c)});
  h.target.reset();
}

void ControlHolds::releaseAll() {
  for (int c = 0; c < 4; ++c) {
    Hold& h = holds_[c];
    if (!h.sources.empty() && h.target)
      sink_({PointerEvent::Up, h.target, h.at, {0, 0}, holdPointer(static_cast<Control>(c))});
    h.sources.clear();
    h.target.reset();
  }
}

// ---------------------------------------------------------------- PointerRouter

void PointerRouter::press(std::int64_t pointer, Vec2 at, const ScreenState& screen) {
  if (held_.count(pointer) != 0) release(pointer, at, screen);
  Held h;
  h.last = at;
  const Vec2 topLeft{at.x, screen.size.y - at.y};
  // Held without a target, so its drags and release go nowhere either: a tap that closed an
  // ad must not land, half done, on the button that was under the ad.
  if (overlay_ && overlay_(topLeft, screen.size)) {
    held_[pointer] = h;
    return;
  }
  // The immediate-mode GUI draws over the canvases, so it sees the press first.
  for (auto it = screen.gui.rbegin(); it != screen.gui.rend(); ++it) {
    const auto& r = it->rect;
    if (topLeft.x >= r.x && topLeft.x <= r.x + r.z && topLeft.y >= r.y && topLeft.y <= r.y + r.w) {
      h.gui = true;
      h.guiRect = r;
      held_[pointer] = h;
      return;
    }
  }
  h.target.reset(engine::ui::hitTest(screen.layout, at));
  held_[pointer] = h;
  if (h.target) sink_({PointerEvent::Down, h.target, at, {0, 0}, pointer});
}

void PointerRouter::move(std::int64_t pointer, Vec2 at) {
  auto it = held_.find(pointer);
  if (it == held_.end()) return;
  Held& h = it->second;
  const Vec2 delta = at - h.last;
  if (delta == Vec2(0, 0)) return;
  h.last = at;
  if (h.target) sink_({PointerEvent::Drag, h.target, at, delta, pointer});
}

void PointerRouter::release(std::int64_t pointer, Vec2 at, const ScreenState& screen) {
  auto it = held_.find(pointer);
  if (it == held_.end()) return;
  const Held h = it->second;
  held_.erase(it);
  if (h.gui) {
    const Vec2 topLeft{at.x, screen.size.y - at.y};
    const auto& r = h.guiRect;
    if (topLeft.x >= r.x && topLeft.x <= r.x + r.z && topLeft.y >= r.y && topLeft.y <= r.y + r.w) guiClick_(topLeft);
    return;
  }
  if (!h.target) return;
  sink_({PointerEvent::Up, h.target, at, at - h.last, pointer});
  SceneObject* over = engine::ui::hitTest(screen.layout, at);
  if (over != nullptr && controlOf(over) == controlOf(h.target.get()))
    sink_({PointerEvent::Click, h.target, at, {0, 0}, pointer});
}

void PointerRouter::cancelAll() {
  for (auto& [id, h] : held_)
    if (h.target) sink_({PointerEvent::Up, h.target, h.last, {0, 0}, id});
  held_.clear();
}

}  // namespace frontend
