#include "engine/UI.h"

#include "engine/Registry.h"
#include "engine/World.h"

namespace engine {

void UIBinding::invoke() const {
  SceneObject* o = target.get();
  if (o == nullptr) {
    Log::Error("UI binding " + call + ": its object is gone");
    return;
  }
  if (kind == "GameObject") {
    if (op == "SetActive") {
      // Without a bool argument this is a toggle. It flips the object's own flag, activeSelf, so
      // the result doesn't depend on whether a parent is inactive.
      const bool* b = std::get_if<bool>(&arg);
      o->SetActive(b ? *b : !o->activeSelf());
    } else {
      Log::Error("UI binding " + call + ": GameObject has no operation \"" + op + "\"");
    }
    return;
  }
  // Looked up by kind on each call, not kept from loading, so a component removed since then ends
  // in a logged error.
  Component* c = o->GetComponent(kind);
  if (c == nullptr) {
    Log::Error("UI binding " + call + ": no " + kind + " on " + o->path());
    return;
  }
  Registry::call(*c, op, arg);
}

void Codec<FillAmount>::read(FillAmount& v, const Json& j, ReadContext&) {
  if (!j.is_number()) fieldTypeError(expected, j);
  v = j.get<float>();
}

Json Codec<FillAmount>::write(const FillAmount& v) { return static_cast<float>(v); }

void Codec<UIBinding>::read(UIBinding& v, const Json& j, ReadContext& ctx) {
  Json arg;
  if (j.is_string()) {
    v.call = j.get<std::string>();
  } else if (j.is_object() && j.contains("call") && j["call"].is_string()) {
    v.call = j["call"].get<std::string>();
    if (j.contains("arg")) arg = j["arg"];
    // A mistyped key such as "args" must stop the load; otherwise the binding would run without
    // its argument.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "call" && it.key() != "arg") throw FieldError("unknown key \"" + it.key() + "\" in a binding");
  } else {
    fieldTypeError(expected, j);
  }
  // The last colon ends the path, so object names may contain colons, and dots before it don't
  // count. In "Canvas/Pause:PauseMenuScript.pausebuttonclicked" the colon is at 12 and the dot at
  // 28, which leaves 28 - 12 - 1 = 15 characters for the kind.
  const auto colon = v.call.rfind(':');
  const auto dot = v.call.find('.', colon == std::string::npos ? 0 : colon);
  if (colon == std::string::npos || dot == std::string::npos || colon == 0)
    throw FieldError("expected \"Path:Kind.Operation\", found \"" + v.call + "\"");
  const std::string path = v.call.substr(0, colon);
  v.kind = v.call.substr(colon + 1, dot - colon - 1);
  v.op = v.call.substr(dot + 1);
  // Rethrown as FieldError so that a bad argument is reported the same way as the other faults in
  // a binding.
  try {
    v.arg = opArgFromJson(arg);
  } catch (const std::exception& e) {
    throw FieldError(e.what());
  }
  // Kind and operation can be checked against the registry right away, without the target object.
  if (v.kind != "GameObject") {
    const KindInfo* k = Registry::instance().find(v.kind);
    if (k == nullptr) throw FieldError("unknown component kind \"" + v.kind + "\" in \"" + v.call + "\"");
    if (k->op(v.op) == nullptr) throw FieldError(v.kind + " has no operation \"" + v.op + "\"");
  } else if (v.op != "SetActive") {
    throw FieldError("GameObject bindings offer only SetActive");
  }
  // The step captures v by reference, so the binding must stay at the same address until deferred
  // steps run: a list that holds it must not reallocate in between. The path is a local and is
  // therefore copied.
  ctx.defer([&v, path, &ctx] {
    SceneObject* o = ctx.resolveObject(path);
    if (o == nullptr) throw FieldError("no object at \"" + path + "\"");
    if (v.kind != "GameObject" && o->GetComponent(v.kind) == nullptr)
      throw FieldError("no " + v.kind + " on \"" + path + "\"");
    v.target.reset(o);
  });
}

Json Codec<UIBinding>::write(const UIBinding& v) {
  // A binding without an argument goes back to the short string form, which read() accepts as
  // well.
  if (std::holds_alternative<std::monostate>(v.arg)) return v.call;
  Json j = {{"call", v.call}};
  std::visit(
      [&](const auto& a) {
        // std::visit compiles this lambda for monostate too, so the test has to be made at compile
        // time, although the early return already covers that case at run time.
        if constexpr (!std::is_same_v<std::decay_t<decltype(a)>, std::monostate>) j["arg"] = a;
      },
      v.arg);
  return j;
}

void RectTransform::describe(Kind<RectTransform>& k) {
  k.field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
}

void Canvas::describe(Kind<Canvas>& k) {
  k.field("referenceResolution", &Canvas::referenceResolution)
      .field("sortingOrder", &Canvas::sortingOrder)
      .field("overrideSorting", &Canvas::overrideSorting);
}

void Image::describe(Kind<Image>& k) {
  k.field("color", &Image::color)
      .field("sprite", &Image::sprite)
      .field("fillAmount", &Image::fillAmount)
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin)
      .field("raycastTarget", &Image::raycastTarget);
}

void RawImage::describe(Kind<RawImage>& k) { k.field("texture", &RawImage::texture).field("color", &RawImage::color); }

void Text::describe(Kind<Text>& k) {
  k.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("color", &Text::color)
      .field("alignment", &Text::alignment);
}

void Button::describe(Kind<Button>& k) {
  k.field("onClick", &Button::onClick)
      .field("interactable", &Button::interactable)
      .field("normalColor", &Button::normalColor)
      .field("highlightedColor", &Button::highlightedColor)
      .field("pressedColor", &Button::pressedColor)
      .state("pressed", &Button::pressed);
}

void EventTrigger::describe(Kind<EventTrigger>& k) {
  k.field("pointerDown", &EventTrigger::pointerDown)
      .field("drag", &EventTrigger::drag)
      .field("pointerUp", &EventTrigger::pointerUp)
      .field("pointerClick", &EventTrigger::pointerClick)
      .state("held", &EventTrigger::held);
}

namespace ui {
namespace {
// Returns the first match in component order. The dynamic_cast also accepts types derived from T,
// and a disabled handler is passed over, so the search goes on to the parents.
template <class T>
T* handlerOn(const SceneObject& o) {
  for (const auto& c : o.components())
    if (auto* t = dynamic_cast<T*>(c.get()); t && t->isActiveAndEnabled()) return t;
  return nullptr;
}
void runAll(const std::vector<UIBinding>& list) {
  // A handler may reload bindings (a scene change): copy first.
  const std::vector<UIBinding> copy = list;
  for (const auto& b : copy) b.invoke();
}
}  // namespace

namespace {
// Borrowed from the caller of dispatchPointer and set only while that call lasts; handlers must
// not keep it.
const PointerEvent* current = nullptr;

// Should a handler dispatch another event, the outer one is current again afterwards.
struct CurrentEvent {
  const PointerEvent* outer;
  explicit CurrentEvent(const PointerEvent& e) : outer(current) { current = &e; }
  ~CurrentEvent() { current = outer; }
  CurrentEvent(const CurrentEvent&) = delete;
  CurrentEvent& operator=(const CurrentEvent&) = delete;
};
}  // namespace

const PointerEvent* currentEvent() { return current; }

void dispatchPointer(World& world, const PointerEvent& e) {
  // The destructor restores the outer event on each way out, including the early return below and
  // an exception from a handler.
  const CurrentEvent scope(e);
  SceneObject* target = e.target.get();
  if (target == nullptr || !target->activeInHierarchy()) return;
  // The selection is the target itself, even if a parent turns out to handle the event or nothing
  // does.
  if (e.type == PointerEvent::Down) world.currentSelected.reset(target);
  // The event belongs to the first object up from the target that handles its type, as in a
  // UI event system: a button that is not interactable, or a trigger with nothing bound for
  // this event, still keeps it from the controls behind. Buttons take no drags.
  Button* b = nullptr;
  EventTrigger* t = nullptr;
  for (SceneObject* o = target; o && !b && !t;
       o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
    // Both look-ups run before the loop condition is tested again, so a button and a trigger on
    // the same object both receive the event.
    if (e.type != PointerEvent::Drag) b = handlerOn<Button>(*o);
    t = handlerOn<EventTrigger>(*o);
  }
  switch (e.type) {
    case PointerEvent::Down:
      if (b && b->interactable) b->pressed = true;
      if (t) {
        // Set before the handlers run, so they already see the new state; Up clears it first in
        // the same way.
        t->held = true;
        runAll(t->pointerDown);
      }
      break;
    case PointerEvent::Drag:
      if (t) runAll(t->drag);
      break;
    case PointerEvent::Up:
      // Not tied to interactable: a button switched off while held down must still lose its
      // pressed state.
      if (b) b->pressed = false;
      if (t) {
        t->held = false;
        runAll(t->pointerUp);
      }
      break;
    case PointerEvent::Click:
      if (b && b->interactable) runAll(b->onClick);
      if (t) runAll(t->pointerClick);
      break;
  }
}
}  // namespace ui

}  // namespace engine
