#pragma once
// Turning presses into the engine's pointer events: each pointer (the mouse, every finger)
// on its own, and the keys and gamepad that hold the on-screen driving controls.
//
// The driving controls. A key or trigger holds the topmost visible UI object whose name is
// in the control's list: pointer Down when the first source presses it, Up when the last
// one lets go, as a thumb on a phone would.
//
//   control      keys                  gamepad         object names
//   Accelerator  UpArrow, W            right trigger   Race, Accelerator, Accelerate, Gas
//   Brake        DownArrow, S          left trigger    Brake, Reverse
//   Left         LeftArrow, A          (stick steers)  Left, SteerLeft, LeftButton
//   Right        RightArrow, D         (stick steers)  Right, SteerRight, RightButton
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/UILayout.h"
#include "engine/World.h"

namespace frontend {

enum class Control { Accelerator = 0, Brake = 1, Left = 2, Right = 3 };

struct ControlBinding {
  Control control;
  std::vector<std::string> keys;
  std::vector<std::string> names;
};
const std::vector<ControlBinding>& controlBindings();
std::optional<Control> controlForKey(const std::string& engineKey);

// The topmost raycast target on screen named as one of the control's names, or null.
engine::SceneObject* findControl(const std::vector<engine::ui::Element>& layout, Control control, engine::Vec2 screen);

// The object whose Button or EventTrigger answers a pointer on `obj` (itself when none does).
engine::SceneObject* controlOf(engine::SceneObject* obj);

using PointerSink = std::function<void(engine::PointerEvent)>;

// The pointer id of a key or trigger hold: one per control, negative and so apart from the
// fingers' ids and from the mouse's.
constexpr std::int64_t holdPointer(Control c) { return -1000 - static_cast<std::int64_t>(c); }

class ControlHolds {
 public:
  explicit ControlHolds(PointerSink sink) : sink_(std::move(sink)) {}
  // `source` names what presses ("key:W", "pad:RightTrigger"); pressing twice from the
  // same source counts once.
  void press(Control c, const std::string& source, const std::vector<engine::ui::Element>& layout, engine::Vec2 screen);
  void release(Control c, const std::string& source);
  void releaseAll();
  bool held(Control c) const { return !holds_[static_cast<int>(c)].sources.empty(); }

 private:
  struct Hold {
    std::set<std::string> sources;
    engine::ObjectRef target;
    engine::Vec2 at{0, 0};
  };
  PointerSink sink_;
  Hold holds_[4];
};

// What the player sees: the UI as last drawn and the immediate-mode buttons.
struct ScreenState {
  const std::vector<engine::ui::Element>& layout;
  const std::vector<engine::World::GuiButton>& gui;  // origin top-left
  engine::Vec2 size;
};

// Offered a press before anything of the game's (origin top-left, screen size); true when
// it took the press, which the game then never sees, nor that pointer's drags and release.
using OverlayPress = std::function<bool(engine::Vec2 topLeft, engine::Vec2 screen)>;

class PointerRouter {
 public:
  PointerRouter(PointerSink pointer, std::function<void(engine::Vec2)> guiClick)
      : sink_(std::move(pointer)), guiClick_(std::move(guiClick)) {}
  // What draws over the whole game (the ads) sees every press first.
  void setOverlay(OverlayPress overlay) { overlay_ = std::move(overlay); }
  // Positions are pixels from the bottom-left. Down goes to the object under the press;
  // Drag and Up go to that same object wherever the pointer moves; Click follows Up when
  // the release lands on the same control. An immediate-mode button on top takes the
  // press instead and is clicked on a release inside it.
  void press(std::int64_t pointer, engine::Vec2 at, const ScreenState& screen);
  void move(std::int64_t pointer, engine::Vec2 at);
  void release(std::int64_t pointer, engine::Vec2 at, const ScreenState& screen);
  // Every held pointer lets go (the window lost focus): Up without Click.
  void cancelAll();
  std::size_t held() const { return held_.size(); }

 private:
  struct Held {
    engine::ObjectRef target;
    engine::Vec2 last{0, 0};
    bool gui = false;
    engine::Vec4 guiRect{0, 0, 0, 0};
  };
  PointerSink sink_;
  std::function<void(engine::Vec2)> guiClick_;
  OverlayPress overlay_;
  std::map<std::int64_t, Held> held_;
};

}  // namespace frontend
