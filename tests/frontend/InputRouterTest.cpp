#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include "engine/UI.h"
#include "frontend/InputRouter.h"
#include "frontend/KeyNames.h"
#include "tests/frontend/SceneFixture.h"

namespace {

using engine::PointerEvent;
using engine::Vec2;
using frontend::Control;

// A HUD like the game's: a dialog with a close button, the pedals, and steering arrows.
const char* const kHud = R"(
  {"name": "Canvas", "components": [{"kind": "Canvas"}], "children": [
    {"name": "Panel", "components": [{"kind": "RectTransform", "sizeDelta": [400, 300]}, {"kind": "Image"}], "children": [
      {"name": "Close", "components": [{"kind": "RectTransform", "sizeDelta": [120, 40]}, {"kind": "Image"},
                                       {"kind": "Button", "onClick": [{"call": "Canvas/Panel:GameObject.SetActive", "arg": false}]}],
       "children": [{"name": "Label", "components": [{"kind": "Text", "text": "Close"}]}]}]},
    {"name": "Race", "components": [
      {"kind": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-20, 20], "sizeDelta": [100, 100]},
      {"kind": "Image"},
      {"kind": "EventTrigger", "pointerDown": [{"call": "Canvas/Lamp:GameObject.SetActive", "arg": true}],
                               "pointerUp": [{"call": "Canvas/Lamp:GameObject.SetActive", "arg": false}]}]},
    {"name": "Accelerator", "active": false, "components": [{"kind": "RectTransform"}, {"kind": "Image"}]},
    {"name": "Left", "components": [{"kind": "RectTransform", "anchoredPosition": [2000, 0]}, {"kind": "Image"}]},
    {"name": "Lamp", "active": false}]})";

class Pointers : public ::testing::Test {
 protected:
  rendertest::SceneFixture s{kHud};
  std::vector<PointerEvent> events;
  std::vector<Vec2> guiClicks;
  frontend::PointerRouter router{[this](PointerEvent e) { events.push_back(e); },
                                 [this](Vec2 p) { guiClicks.push_back(p); }};
  std::vector<engine::ui::Element> layout = engine::ui::layout(s.world, {1280, 720});
  std::vector<engine::World::GuiButton> gui;
  frontend::ScreenState screen() { return {layout, gui, {1280, 720}}; }

  std::string seen() {
    std::string out;
    for (const auto& e : events) {
      static const char* const kNames[] = {"Down", "Drag", "Up", "Click"};
      out += std::string(out.empty() ? "" : " ") + kNames[e.type] + ":" + (e.target ? e.target->name : "?");
    }
    events.clear();
    return out;
  }
};

TEST_F(Pointers, ClicksOnlyWhenReleasedOverTheSameControl) {
  struct Case {
    Vec2 press, release;
    const char* expected;
    const char* what;
  };
  const Case cases[] = {
      {{640, 360}, {650, 365}, "Down:Label Up:Label Click:Label", "press and release on the button"},
      {{640, 360}, {1000, 100}, "Down:Label Up:Label", "dragged off before letting go"},
      {{640, 360}, {460, 360}, "Down:Label Up:Label", "released on the dialog behind it"},
      {{5, 5}, {5, 5}, "", "nothing under the pointer"},
  };
  for (const Case& c : cases) {
    router.press(1, c.press, screen());
    router.release(1, c.release, screen());
    EXPECT_EQ(seen(), c.expected) << c.what;
  }
}

TEST_F(Pointers, AClickRunsTheButtonsBindingInTheNextFrame) {
  router.press(1, {640, 360}, screen());
  router.release(1, {640, 360}, screen());
  for (const auto& e : events) s.world.queuePointer(e);
  s.world.frame(1.0 / 60);
  EXPECT_FALSE(s.at("Canvas/Panel").activeSelf());
}

TEST_F(Pointers, DragsFollowThePressedControlWithTheirDelta) {
  router.press(1, {1200, 60}, screen());
  router.move(1, {1210, 60});
  router.move(1, {1210, 60});  // no movement, no event
  router.move(1, {1400, 70});  // off the control: still its drag
  router.move(2, {10, 10});    // a pointer that is not down
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].type, PointerEvent::Drag);
  EXPECT_EQ(events[1].delta, Vec2(10, 0));
  EXPECT_EQ(events[2].delta, Vec2(190, 10));
  EXPECT_EQ(events[2].target.get(), &s.at("Canvas/Race"));
}

TEST_F(Pointers, EachFingerIsItsOwnPointer) {
  // One thumb holds the accelerator while the other taps the dialog's button.
  auto pump = [&] {
    for (const auto& e : events) s.world.queuePointer(e);
    events.clear();
    s.world.frame(1.0 / 60);
  };
  router.press(10, {1200, 60}, screen());
  router.press(11, {640, 360}, screen());
  router.release(11, {640, 360}, screen());
  std::vector<std::int64_t> ids;
  for (const auto& e : events) ids.push_back(e.pointerId);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{10, 11, 11, 11})) << "each event names its own finger";
  pump();
  EXPECT_TRUE(s.at("Canvas/Race").GetComponent<engine::EventTrigger>()->held);
  EXPECT_TRUE(s.at("Canvas/Lamp").activeSelf());
  EXPECT_FALSE(s.at("Canvas/Panel").activeSelf());
  EXPECT_EQ(router.held(), 1u);
  router.release(10, {1200, 60}, screen());
  pump();
  EXPECT_FALSE(s.at("Canvas/Race").GetComponent<engine::EventTrigger>()->held);
  EXPECT_FALSE(s.at("Canvas/Lamp").activeSelf());
}

TEST_F(Pointers, LosingFocusLetsGoWithoutClicking) {
  router.press(1, {640, 360}, screen());
  router.press(2, {1200, 60}, screen());
  events.clear();
  router.cancelAll();
  EXPECT_EQ(seen(), "Up:Label Up:Race");
  EXPECT_EQ(router.held(), 0u);
}

TEST_F(Pointers, ImmediateModeButtonsTakeThePressFirst) {
  // Over the dialog's button, in top-left pixels: x 600..700, y 330..390.
  gui.push_back({{600, 330, 100, 60}, "Retry"});
  router.press(1, {640, 360}, screen());
  router.release(1, {650, 370}, screen());
  EXPECT_EQ(seen(), "");
  ASSERT_EQ(guiClicks.size(), 1u);
  EXPECT_EQ(guiClicks[0], Vec2(650, 350)) << "handed over with the origin at the top-left";
  router.press(1, {640, 360}, screen());
  router.release(1, {100, 100}, screen());
  EXPECT_EQ(guiClicks.size(), 1u) << "released outside: no click";
}

class Holds : public Pointers {
 protected:
  frontend::ControlHolds holds{[this](PointerEvent e) { events.push_back(e); }};
};

TEST_F(Holds, FirstKeyPressesTheVisibleControlAndLastKeyLetsGo) {
  holds.press(Control::Accelerator, "key:UpArrow", layout, {1280, 720});
  holds.press(Control::Accelerator, "key:W", layout, {1280, 720});
  holds.press(Control::Accelerator, "key:W", layout, {1280, 720});  // a repeat
  EXPECT_EQ(seen(), "Down:Race") << "an inactive \"Accelerator\" is not a candidate";
  ASSERT_TRUE(holds.held(Control::Accelerator));
  holds.release(Control::Accelerator, "key:UpArrow");
  EXPECT_EQ(seen(), "");
  holds.release(Control::Accelerator, "key:W");
  EXPECT_EQ(seen(), "Up:Race");
  EXPECT_FALSE(holds.held(Control::Accelerator));
}

TEST_F(Holds, PressesAtTheControlsCentre) {
  holds.press(Control::Accelerator, "pad:RightTrigger", layout, {1280, 720});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].position, Vec2(1210, 70));
  EXPECT_LT(events[0].pointerId, 0) << "a hold is a pointer of its own, apart from every finger";
}

TEST_F(Holds, ControlsThatAreOffScreenOrMissingGetNothing) {
  holds.press(Control::Left, "key:A", layout, {1280, 720});
  holds.press(Control::Brake, "key:S", layout, {1280, 720});
  holds.release(Control::Left, "key:A");
  holds.release(Control::Brake, "key:S");
  EXPECT_EQ(seen(), "");
}

TEST(ControlKeys, MapArrowsAndWasdToTheDrivingControls) {
  struct Case {
    const char* key;
    std::optional<Control> control;
  };
  const Case cases[] = {
      {"UpArrow", Control::Accelerator}, {"W", Control::Accelerator},
      {"DownArrow", Control::Brake},     {"S", Control::Brake},
      {"LeftArrow", Control::Left},      {"A", Control::Left},
      {"RightArrow", Control::Right},    {"D", Control::Right},
      {"Space", std::nullopt},           {"Escape", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(frontend::controlForKey(c.key), c.control) << c.key;
}

TEST(KeyNames, SdlKeysBecomeTheEnginesNames) {
  struct Case {
    int sdl;
    const char* name;
  };
  const Case cases[] = {
      {SDLK_ESCAPE, "Escape"},
      {SDLK_AC_BACK, "Escape"},  // the phone's back key
      {SDLK_UP, "UpArrow"},
      {SDLK_DOWN, "DownArrow"},
      {SDLK_LEFT, "LeftArrow"},
      {SDLK_RIGHT, "RightArrow"},
      {SDLK_w, "W"},
      {SDLK_c, "C"},
      {SDLK_SPACE, "Space"},
      {SDLK_1, "Alpha1"},
      {SDLK_F11, "F11"},
      {SDLK_CAPSLOCK, ""},  // keys the game never reads
  };
  for (const Case& c : cases) EXPECT_EQ(frontend::engineKeyName(c.sdl), c.name) << c.name;
}

}  // namespace
