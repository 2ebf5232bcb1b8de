#pragma once
// UI elements as components. Layout lives in RectTransform; the front end draws and
// hit-tests from these, the scenario runner presses them by path.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace engine {

class World;
struct PointerEvent;

// An operation bound to a control: "Canvas/Pause:PauseMenuScript.pausebuttonclicked",
// optionally with an argument. "Path:GameObject.SetActive" with a bool switches an object.
struct UIBinding {
  std::string call;  // as authored
  ObjectRef target;
  std::string kind;
  std::string op;
  OpArg arg;
  void invoke() const;
};

template <>
struct Codec<UIBinding> {
  static constexpr const char* expected =
      "a binding \"Path:Kind.Operation\" or {\"call\": \"Path:Kind.Operation\", \"arg\": value}";
  static void read(UIBinding& v, const Json& j, ReadContext& ctx);
  static Json write(const UIBinding& v);
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  static void describe(Kind<RectTransform>& k);
};

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280, 720};
  int sortingOrder = 0;
  // On a canvas inside another: placed in its parent as any child is, but drawn and hit at
  // its own sortingOrder among all canvases. That is how a dialog stays above the driving
  // controls and the ad manager's loading cover while it sits in the HUD's tree.
  bool overrideSorting = false;
  static void describe(Kind<Canvas>& k);
};

enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial360 = 3 };

// A fill amount keeps itself within 0..1 whoever writes it: bars that grow by the frame's
// time step overshoot, and a renderer or a "full" test should never see 1.02. NaN is 0.
class FillAmount {
 public:
  FillAmount(float v = 1) { *this = v; }  // NOLINT(google-explicit-constructor): written as a number
  FillAmount& operator=(float v) {
    value_ = v > 0 ? (v < 1 ? v : 1.0f) : 0.0f;
    return *this;
  }
  FillAmount& operator+=(float d) { return *this = value_ + d; }
  FillAmount& operator-=(float d) { return *this = value_ - d; }
  operator float() const { return value_; }  // NOLINT(google-explicit-constructor): reads as a number

 private:
  float value_ = 1;
};

template <>
struct Codec<FillAmount> {
  static constexpr const char* expected = "a number";
  static void read(FillAmount& v, const Json& j, ReadContext&);
  static Json write(const FillAmount& v);
};

class Image : public Component {
 public:
  Color color{1, 1, 1, 1};
  std::string sprite;
  FillAmount fillAmount = 1;
  FillMethod fillMethod = FillMethod::None;
  int fillOrigin = 0;
  bool raycastTarget = true;
  static void describe(Kind<Image>& k);
};

class RawImage : public Component {
 public:
  std::string texture;
  Color color{1, 1, 1, 1};
  static void describe(Kind<RawImage>& k);
};

class Text : public Component {
 public:
  std::string text;
  int fontSize = 24;
  Color color{1, 1, 1, 1};
  std::string alignment = "center";  // left, center, right
  static void describe(Kind<Text>& k);
};

class Button : public Component {
 public:
  std::vector<UIBinding> onClick;
  bool interactable = true;
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.9f, 0.9f, 0.9f, 1};
  Color pressedColor{0.7f, 0.7f, 0.7f, 1};
  bool pressed = false;
  bool hovered = false;
  static void describe(Kind<Button>& k);
};

class EventTrigger : public Component {
 public:
  std::vector<UIBinding> pointerDown;
  std::vector<UIBinding> drag;
  std::vector<UIBinding> pointerUp;
  std::vector<UIBinding> pointerClick;
  bool held = false;
  static void describe(Kind<EventTrigger>& k);
};

namespace ui {
// Step 4 of the frame: routes one pointer event to the controls it reaches, bubbling
// from the target up its parents as a UI event system does.
void dispatchPointer(World& world, const PointerEvent& e);
// The event whose handlers are running (its position and pointer id, not the mouse's), or
// null outside pointer handlers.
const PointerEvent* currentEvent();
}  // namespace ui

}  // namespace engine
