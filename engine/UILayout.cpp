#include "engine/UILayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/World.h"

namespace engine::ui {

// A match of 0 follows the width and 1 the height. For a 2560x720 screen and a 1280x720 reference
// the logs are 1 and 0, so match 0 gives 2, 1 gives 1, and 0.5 gives about 1.41. Sizes of zero or
// less have no usable logarithm and yield 1.
float canvasScale(Vec2 screen, Vec2 reference, float match) {
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  // Blending in log space keeps a window twice as wide and half as high at scale 1.
  const float logW = std::log2(screen.x / reference.x);
  const float logH = std::log2(screen.y / reference.y);
  return std::exp2(logW + (logH - logW) * match);
}

// Anchors are fractions of the parent, while sizeDelta and anchoredPosition are in canvas units
// and need the scale. With a 1280x720 parent, the default RectTransform and scale 2, the size is
// 200x200, the pivot lands at 640, 360 and the origin at 540, 260.
Rect place(const Rect& parent, const RectTransform& rt, float scale) {
  const Vec2 pMin{parent.x, parent.y};
  const Vec2 pSize{parent.w, parent.h};
  const Vec2 aMin = pMin + pSize * rt.anchorMin;
  const Vec2 aMax = pMin + pSize * rt.anchorMax;
  const Vec2 size = (aMax - aMin) + rt.sizeDelta * scale;
  const Vec2 pivotAt = aMin + (aMax - aMin) * rt.pivot + rt.anchoredPosition * scale;
  const Vec2 origin = pivotAt - size * rt.pivot;
  return {origin.x, origin.y, size.x, size.y};
}

bool isRaycastTarget(const SceneObject& obj) {
  // An image with raycastTarget off doesn't settle the answer: an enabled text or button on the
  // same object still makes it a target.
  if (auto* i = obj.GetComponent<Image>(); i && i->enabled() && i->raycastTarget) return true;
  if (auto* t = obj.GetComponent<Text>(); t && t->enabled()) return true;
  if (auto* r = obj.GetComponent<RawImage>(); r && r->enabled()) return true;
  if (auto* b = obj.GetComponent<Button>(); b && b->enabled()) return true;
  if (auto* e = obj.GetComponent<EventTrigger>(); e && e->enabled()) return true;
  return false;
}

namespace {

// The elements of one sorting layer: a top-level canvas, or a nested one that sorts itself.
struct Layer {
  int order = 0;
  std::vector<Element> elements;
};

// Adds an object before its children, so children come later in the list and are hit first.
// `layer` is passed by value: a nested canvas redirects its own subtree, and its siblings stay in
// the outer layer.
void placeTree(SceneObject& obj, const Rect& parent, float scale, std::size_t layer, std::vector<Layer>& layers) {
  if (!obj.activeInHierarchy()) return;
  const RectTransform* rt = obj.GetComponent<RectTransform>();
  const Rect r = rt ? place(parent, *rt, scale) : parent;
  if (const Canvas* c = obj.GetComponent<Canvas>(); c && c->enabled() && c->overrideSorting) {
    // This can reallocate the vector, which is why layers are addressed by index and not by
    // reference.
    layers.push_back({c->sortingOrder, {}});
    layer = layers.size() - 1;
  }
  layers[layer].elements.push_back({&obj, r, scale, isRaycastTarget(obj)});
  for (Transform* ch : obj.transform().children()) placeTree(ch->gameObject(), r, scale, layer, layers);
}

// Objects holding a canvas with no canvas above them, in the scene's order. A canvas inside
// a canvas is laid out as part of its parent.
void findCanvases(SceneObject& obj, std::vector<SceneObject*>& out) {
  if (obj.GetComponent<Canvas>() != nullptr) {
    out.push_back(&obj);
    return;
  }
  for (Transform* ch : obj.transform().children()) findCanvases(ch->gameObject(), out);
}

// The walk over the whole tree happens when the tree changes, not every frame.
const std::vector<SceneObject*>& canvasObjects(const World& world) {
  static std::uint64_t version = 0;
  static std::vector<SceneObject*> cached;
  if (version != world.structureVersion()) {
    cached.clear();
    for (SceneObject* root : world.roots()) findCanvases(*root, cached);
    version = world.structureVersion();
  }
  return cached;
}

}  // namespace

std::vector<Element> layout(const World& world, Vec2 screen) {
  std::vector<std::pair<Canvas*, SceneObject*>> canvases;
  for (SceneObject* obj : canvasObjects(world)) {
    if (!obj->activeInHierarchy()) continue;
    Canvas* c = obj->GetComponent<Canvas>();
    if (c && c->enabled()) canvases.emplace_back(c, obj);
  }
  std::vector<Layer> layers;
  const Rect full{0, 0, screen.x, screen.y};
  for (auto& [canvas, obj] : canvases) {
    const float scale = canvasScale(screen, canvas->referenceResolution);
    layers.push_back({canvas->sortingOrder, {}});
    const std::size_t layer = layers.size() - 1;
    // The canvas itself always covers the screen, whatever its own RectTransform says.
    layers[layer].elements.push_back({obj, full, scale, isRaycastTarget(*obj)});
    for (Transform* ch : obj->transform().children()) placeTree(ch->gameObject(), full, scale, layer, layers);
  }
  // Scene order on a tie, a nested layer after the canvas that holds it.
  std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.order < b.order; });
  std::vector<Element> out;
  for (Layer& l : layers) out.insert(out.end(), l.elements.begin(), l.elements.end());
  return out;
}

// Elements that are no raycast target let the point through to whatever lies below.
SceneObject* hitTest(const std::vector<Element>& elements, Vec2 point) {
  for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    if (it->raycastTarget && it->rect.contains(point)) return it->object;
  return nullptr;
}

namespace {
// Follows a ray from the centre to the nearer of the two sides it faces. For a 200x100 rect at 45
// degrees the distances are about 141 and 70.7, so the point is 50, 50 from the centre. The guards
// avoid dividing by zero; sine and cosine are never both that small.
Vec2 borderPoint(const Rect& r, float angle) {
  const float hw = r.w * 0.5f;
  const float hh = r.h * 0.5f;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  float t = 1e30f;
  if (std::abs(c) > 1e-7f) t = std::min(t, hw / std::abs(c));
  if (std::abs(s) > 1e-7f) t = std::min(t, hh / std::abs(s));
  return r.center() + Vec2(c, s) * t;
}
}  // namespace

FillShape fillShape(const Rect& r, FillMethod method, int origin, float amount) {
  FillShape out;
  out.rect = r;
  const float a = std::clamp(amount, 0.0f, 1.0f);
  switch (method) {
    case FillMethod::None:
      break;
    case FillMethod::Horizontal:
      // Origin 1 keeps the far edge fixed: with x 0, width 200 and amount 0.25 the rect starts at
      // 150 and is 50 wide.
      if (origin == 1) out.rect.x += r.w * (1 - a);
      out.rect.w = r.w * a;
      break;
    case FillMethod::Vertical:
      if (origin == 1) out.rect.y += r.h * (1 - a);
      out.rect.h = r.h * a;
      break;
    case FillMethod::Radial360: {
      out.radial = true;
      // A radial result lives in the fan alone, which stays empty for a zero amount or an empty
      // rect.
      out.rect = {};
      if (a <= 0 || r.w <= 0 || r.h <= 0) break;
      constexpr float kTwoPi = 2 * math::kPi;
      static constexpr float kStart[4] = {1.5f * math::kPi, 0, 0.5f * math::kPi, math::kPi};
      const float start = kStart[std::clamp(origin, 0, 3)];
      const float sweep = a * kTwoPi;
      // Between two neighbouring corners the border is one straight edge, so the fan is
      // exact with the corners that fall inside the sweep added in.
      std::vector<float> steps{0, sweep};
      const float ca = std::atan2(r.h, r.w);
      for (float corner : {ca, math::kPi - ca, math::kPi + ca, kTwoPi - ca}) {
        // Angles run downwards from start, so d is how far into the sweep a corner comes. For a
        // square, origin 0 and amount 0.5, the corners lie at 0.25, 0.75, 1.25 and 1.75 pi; the
        // first two fall within the sweep of pi, giving a fan of five points.
        float d = std::fmod(start - corner, kTwoPi);
        if (d < 0) d += kTwoPi;
        // Strict bounds keep a corner at either end of the sweep from being added twice.
        if (d > 0 && d < sweep) steps.push_back(d);
      }
      // Corners were tested in a fixed order, but the fan needs its points in sweep order.
      std::sort(steps.begin(), steps.end());
      out.fan.push_back(r.center());
      for (float d : steps) out.fan.push_back(borderPoint(r, start - d));
      break;
    }
  }
  return out;
}

// Case, spaces, underscores and hyphens don't matter: "Upper-Left" becomes "upperleft" and gives
// 0, 0. An unknown name returns false and still overwrites `out` with the default.
bool parseAlignment(const std::string& name, TextAlign& out) {
  std::string n;
  for (char ch : name)
    if (ch != ' ' && ch != '_' && ch != '-') n += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  struct Named {
    const char* name;
    TextAlign align;
  };
  static const Named kNames[] = {
      {"left", {0, 0.5f}},        {"center", {0.5f, 0.5f}},  {"centre", {0.5f, 0.5f}},
      {"right", {1, 0.5f}},       {"upperleft", {0, 0}},     {"uppercenter", {0.5f, 0}},
      {"upperright", {1, 0}},     {"middleleft", {0, 0.5f}}, {"middlecenter", {0.5f, 0.5f}},
      {"middleright", {1, 0.5f}}, {"lowerleft", {0, 1}},     {"lowercenter", {0.5f, 1}},
      {"lowerright", {1, 1}},
  };
  for (const auto& e : kNames)
    if (n == e.name) {
      out = e.align;
      return true;
    }
  out = {};
  return false;
}

}  // namespace engine::ui
