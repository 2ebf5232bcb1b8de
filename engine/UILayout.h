#pragma once
// Where the UI sits on the screen: canvases scaled to the window, RectTransforms placed in
// their parents, and which control a screen point lands on. Plain math over the scene, so
// the front end and the tests agree on every rectangle.
//
// Screen rectangles are pixels with the origin at the bottom-left corner, the same space as
// Input::mousePosition and PointerEvent::position.
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/UI.h"

namespace engine {

class World;
class SceneObject;

namespace ui {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return w > 0 && h > 0 && p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool operator==(const Rect&) const = default;
};

// Every canvas scales with the screen size, matching width and height halfway.
constexpr float kMatchWidthOrHeight = 0.5f;

// Pixels per canvas unit for a canvas authored at `reference` shown on `screen`.
float canvasScale(Vec2 screen, Vec2 reference, float match = kMatchWidthOrHeight);

// The rectangle of `rt` inside `parent`; anchoredPosition and sizeDelta are canvas units,
// turned into pixels by `scale`.
Rect place(const Rect& parent, const RectTransform& rt, float scale);

struct Element {
  SceneObject* object = nullptr;
  Rect rect;
  float scale = 1;  // pixels per canvas unit: font sizes and offsets grow with it
  bool raycastTarget = false;
};

// Every active object under every active enabled canvas, back to front: canvases by
// sortingOrder (scene order on a tie), each parent before its children, earlier siblings
// before later ones. A nested canvas with overrideSorting takes its subtree to its own
// sortingOrder. An object without a RectTransform fills its parent.
std::vector<Element> layout(const World& world, Vec2 screen);

// Whether pointer hits stop at this object: an enabled Image with raycastTarget, Text,
// RawImage, Button or EventTrigger.
bool isRaycastTarget(const SceneObject& obj);

// The topmost raycast target under `point`, or null.
SceneObject* hitTest(const std::vector<Element>& elements, Vec2 point);

// The shape an Image's fill leaves visible. Horizontal and vertical fills keep a part of
// the rectangle; a radial fill is a fan from the centre (fan[0]) along the border,
// clockwise from the origin side (0 bottom, 1 right, 2 top, 3 left).
struct FillShape {
  bool radial = false;
  Rect rect;              // horizontal, vertical and no fill
  std::vector<Vec2> fan;  // radial: centre first, then the border points in order
};
FillShape fillShape(const Rect& r, FillMethod method, int origin, float amount);

// Text alignment: "left", "center", "right", or the nine "UpperLeft" .. "LowerRight"
// (any case). `h` and `v` run 0..1 from left and from the top.
struct TextAlign {
  float h = 0.5f, v = 0.5f;
  bool operator==(const TextAlign&) const = default;
};
// False (and a centred alignment) when the name is not one of the above.
bool parseAlignment(const std::string& name, TextAlign& out);

}  // namespace ui
}  // namespace engine
