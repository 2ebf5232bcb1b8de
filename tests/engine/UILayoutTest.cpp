#include <gtest/gtest.h>

#include "engine/UILayout.h"
#include "tests/frontend/SceneFixture.h"

namespace {

using engine::Vec2;
using engine::ui::Rect;
using rendertest::SceneFixture;

void expectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 0.01f) << what;
  EXPECT_NEAR(got.y, want.y, 0.01f) << what;
  EXPECT_NEAR(got.w, want.w, 0.01f) << what;
  EXPECT_NEAR(got.h, want.h, 0.01f) << what;
}

const Rect* rectOf(const std::vector<engine::ui::Element>& layout, const engine::SceneObject& obj) {
  for (const auto& e : layout)
    if (e.object == &obj) return &e.rect;
  return nullptr;
}

TEST(CanvasScale, MatchesWidthAndHeightHalfway) {
  struct Case {
    Vec2 screen;
    float scale;
    const char* what;
  };
  const Case cases[] = {
      {{1280, 720}, 1.0f, "the reference resolution"},
      {{1920, 1080}, 1.5f, "same aspect, larger"},
      {{800, 600}, 0.72169f, "4:3: between the width (0.625) and height (0.833) ratios, in log space"},
      {{2560, 720}, 1.41421f, "twice as wide only"},
      {{640, 1440}, 1.0f, "half as wide, twice as high cancel out"},
  };
  for (const Case& c : cases) EXPECT_NEAR(engine::ui::canvasScale(c.screen, {1280, 720}), c.scale, 1e-4f) << c.what;
  EXPECT_FLOAT_EQ(engine::ui::canvasScale({0, 0}, {1280, 720}), 1.0f) << "a minimised window keeps scale 1";
}

// Anchors, pivots and offsets of a typical HUD at three window sizes.
TEST(UILayout, PlacesAnchoredRectsAtEveryWindowSize) {
  SceneFixture s(R"(
    {"name": "Canvas", "components": [{"kind": "Canvas"}], "children": [
      {"name": "Race", "components": [{"kind": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                                       "anchoredPosition": [-30, 30], "sizeDelta": [140, 180]}]},
      {"name": "Top", "components": [{"kind": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                      "anchoredPosition": [0, -10], "sizeDelta": [-40, 60]}]},
      {"name": "Centre", "components": [{"kind": "RectTransform", "sizeDelta": [200, 100]}], "children": [
        {"name": "Inner"},
        {"name": "Half", "components": [{"kind": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]}]}]}]})");
  struct Case {
    Vec2 screen;
    Rect race, top, centre, half;
  };
  const Case cases[] = {
      {{1280, 720}, {1110, 30, 140, 180}, {20, 650, 1240, 60}, {540, 310, 200, 100}, {540, 310, 100, 100}},
      {{1920, 1080}, {1665, 45, 210, 270}, {30, 975, 1860, 90}, {810, 465, 300, 150}, {810, 465, 150, 150}},
      {{800, 600},
       {677.313f, 21.651f, 101.036f, 129.904f},
       {14.434f, 549.482f, 771.132f, 43.301f},
       {327.831f, 263.916f, 144.338f, 72.169f},
       {327.831f, 263.916f, 72.169f, 72.169f}},
  };
  for (const Case& c : cases) {
    const auto layout = engine::ui::layout(s.world, c.screen);
    const std::string at = std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y));
    ASSERT_NE(rectOf(layout, s.at("Canvas/Race")), nullptr);
    expectRect(*rectOf(layout, s.at("Canvas")), {0, 0, c.screen.x, c.screen.y}, "canvas " + at);
    expectRect(*rectOf(layout, s.at("Canvas/Race")), c.race, "corner anchor " + at);
    expectRect(*rectOf(layout, s.at("Canvas/Top")), c.top, "stretched across the top " + at);
    expectRect(*rectOf(layout, s.at("Canvas/Centre")), c.centre, "centred " + at);
    expectRect(*rectOf(layout, s.at("Canvas/Centre/Inner")), c.centre, "no RectTransform fills its parent " + at);
    expectRect(*rectOf(layout, s.at("Canvas/Centre/Half")), c.half, "anchors inside a child " + at);
  }
}

TEST(UILayout, LeavesOutInactiveObjectsAndDisabledCanvases) {
  SceneFixture s(R"(
    {"name": "Canvas", "components": [{"kind": "Canvas"}], "children": [
      {"name": "Shown"}, {"name": "Hidden", "active": false, "children": [{"name": "Child"}]}]},
    {"name": "Off", "components": [{"kind": "Canvas", "enabled": false}], "children": [{"name": "X"}]},
    {"name": "World", "children": [{"name": "Nested", "components": [{"kind": "Canvas"}]}]})");
  const auto layout = engine::ui::layout(s.world, {1280, 720});
  EXPECT_NE(rectOf(layout, s.at("Canvas/Shown")), nullptr);
  EXPECT_EQ(rectOf(layout, s.at("Canvas/Hidden")), nullptr);
  EXPECT_EQ(rectOf(layout, s.at("Canvas/Hidden/Child")), nullptr);
  EXPECT_EQ(rectOf(layout, s.at("Off/X")), nullptr);
  EXPECT_NE(rectOf(layout, s.at("World/Nested")), nullptr) << "a canvas below a plain object is still a canvas";
}

// A dialog in the HUD's tree that sorts itself above a cover canvas, while a nested canvas
// without the flag stays in its parent's place.
TEST(UILayout, NestedCanvasWithOverrideSortingDrawsAtItsOwnOrder) {
  SceneFixture s(R"(
    {"name": "Hud", "components": [{"kind": "Canvas"}], "children": [
      {"name": "Dialog", "components": [{"kind": "RectTransform", "sizeDelta": [200, 100]}, {"kind": "Image"},
                                        {"kind": "Canvas", "overrideSorting": true, "sortingOrder": 150}], "children": [
        {"name": "Ok", "components": [{"kind": "RectTransform", "sizeDelta": [50, 50]}, {"kind": "Image"}]}]},
      {"name": "Plain", "components": [{"kind": "Canvas", "sortingOrder": 500}, {"kind": "RectTransform", "sizeDelta": [10, 10]}]},
      {"name": "Button", "components": [{"kind": "RectTransform", "sizeDelta": [300, 300]}, {"kind": "Image"}]}]},
    {"name": "Cover", "components": [{"kind": "Canvas", "sortingOrder": 100}], "children": [
      {"name": "Dim", "components": [{"kind": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"kind": "Image"}]}]})");
  const auto layout = engine::ui::layout(s.world, {1280, 720});
  std::vector<std::string> order;
  for (const auto& e : layout) order.push_back(e.object->path());
  const std::vector<std::string> expected{"Hud",       "Hud/Plain",  "Hud/Button",   "Cover",
                                          "Cover/Dim", "Hud/Dialog", "Hud/Dialog/Ok"};
  EXPECT_EQ(order, expected);
  expectRect(*rectOf(layout, s.at("Hud/Dialog/Ok")), {615, 335, 50, 50}, "placed inside its parent as any child");
  EXPECT_EQ(engine::ui::hitTest(layout, {640, 360})->path(), "Hud/Dialog/Ok")
      << "the cover does not take the dialog's press";
}

class HitTest : public ::testing::Test {
 protected:
  // The popup canvas comes first in the file but sorts above the main one.
  SceneFixture s{R"(
    {"name": "Popup", "components": [{"kind": "Canvas", "sortingOrder": 5}], "children": [
      {"name": "Box", "components": [{"kind": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [100, 100]},
                                     {"kind": "Image"}]}]},
    {"name": "Canvas", "components": [{"kind": "Canvas"}], "children": [
      {"name": "Back", "components": [{"kind": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"kind": "Image"}]},
      {"name": "A", "components": [{"kind": "RectTransform", "sizeDelta": [200, 100]}, {"kind": "Image"}, {"kind": "Button"}], "children": [
        {"name": "Label", "components": [{"kind": "Text", "text": "Go"}]}]},
      {"name": "Glass", "components": [{"kind": "RectTransform", "sizeDelta": [600, 600]}, {"kind": "Image", "raycastTarget": false}]},
      {"name": "Later", "components": [{"kind": "RectTransform", "sizeDelta": [50, 50]}, {"kind": "Image"}]},
      {"name": "Gone", "active": false, "components": [{"kind": "RectTransform", "sizeDelta": [400, 400]}, {"kind": "Image"}]},
      {"name": "Off", "components": [{"kind": "RectTransform", "sizeDelta": [400, 400]}, {"kind": "Image", "enabled": false}]}]})"};
};

TEST_F(HitTest, FindsTheTopmostRaycastTarget) {
  const auto layout = engine::ui::layout(s.world, {1280, 720});
  struct Case {
    Vec2 at;
    const char* expected;
    const char* what;
  };
  const Case cases[] = {
      {{640, 360}, "Canvas/Later", "a later sibling is on top"},
      {{720, 360}, "Canvas/A/Label", "a child is above its parent; the glass lets the pointer through"},
      {{800, 360}, "Canvas/Back", "neither an inactive object nor a disabled image stops the pointer"},
      {{5, 5}, "Canvas/Back", "the full-screen backdrop"},
      {{10, 710}, "Popup/Box", "the canvas with the higher sorting order is on top, whatever the file order"},
  };
  for (const Case& c : cases) {
    engine::SceneObject* hit = engine::ui::hitTest(layout, c.at);
    ASSERT_NE(hit, nullptr) << c.what;
    EXPECT_EQ(hit->path(), c.expected) << c.what;
  }
}

TEST_F(HitTest, RectEdgesBelongToOneSideOnly) {
  // The backdrop goes, so only A (540..740 x 310..410) is left below the probe points.
  s.world.setActive(s.at("Canvas/Back"), false);
  s.world.setActive(s.at("Canvas/Later"), false);
  const auto layout = engine::ui::layout(s.world, {1280, 720});
  EXPECT_NE(engine::ui::hitTest(layout, {540, 310}), nullptr) << "the lower-left edge is inside";
  EXPECT_EQ(engine::ui::hitTest(layout, {740, 360}), nullptr) << "the right edge is outside";
  EXPECT_EQ(engine::ui::hitTest(layout, {640, 410}), nullptr) << "the top edge is outside";
}

TEST(FillShape, CutsHorizontalAndVerticalFills) {
  using engine::FillMethod;
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    Rect expected;
    const char* what;
  };
  const Rect r{0, 0, 100, 50};
  const Case cases[] = {
      {FillMethod::None, 0, 0.3f, {0, 0, 100, 50}, "a simple image ignores the amount"},
      {FillMethod::Horizontal, 0, 0.25f, {0, 0, 25, 50}, "from the left"},
      {FillMethod::Horizontal, 1, 0.25f, {75, 0, 25, 50}, "from the right"},
      {FillMethod::Vertical, 0, 0.5f, {0, 0, 100, 25}, "from the bottom"},
      {FillMethod::Vertical, 1, 0.5f, {0, 25, 100, 25}, "from the top"},
      {FillMethod::Horizontal, 0, 1.5f, {0, 0, 100, 50}, "more than full is full"},
      {FillMethod::Horizontal, 1, -1.0f, {100, 0, 0, 50}, "less than empty is empty"},
  };
  for (const Case& c : cases) {
    const auto f = engine::ui::fillShape(r, c.method, c.origin, c.amount);
    EXPECT_FALSE(f.radial) << c.what;
    expectRect(f.rect, c.expected, c.what);
  }
}

TEST(FillShape, SweepsRadialFillsClockwiseWithTheCornersIn) {
  struct Case {
    Rect r;
    int origin;
    float amount;
    std::vector<Vec2> fan;
    const char* what;
  };
  const Case cases[] = {
      {{0, 0, 100, 100}, 0, 0.25f, {{50, 50}, {50, 0}, {0, 0}, {0, 50}}, "a quarter from the bottom reaches the left"},
      {{0, 0, 100, 100},
       2,
       0.5f,
       {{50, 50}, {50, 100}, {100, 100}, {100, 0}, {50, 0}},
       "half from the top covers the right"},
      {{0, 0, 200, 100},
       3,
       0.25f,
       {{100, 50}, {0, 50}, {0, 100}, {100, 100}},
       "a wide rect: a quarter turn from the left ends at the top"},
      {{0, 0, 100, 100}, 0, 0.0f, {}, "empty"},
  };
  for (const Case& c : cases) {
    const auto f = engine::ui::fillShape(c.r, engine::FillMethod::Radial360, c.origin, c.amount);
    EXPECT_TRUE(f.radial) << c.what;
    ASSERT_EQ(f.fan.size(), c.fan.size()) << c.what;
    for (std::size_t i = 0; i < c.fan.size(); ++i) {
      EXPECT_NEAR(f.fan[i].x, c.fan[i].x, 1e-3f) << c.what << " point " << i;
      EXPECT_NEAR(f.fan[i].y, c.fan[i].y, 1e-3f) << c.what << " point " << i;
    }
  }
  const auto full = engine::ui::fillShape({0, 0, 100, 100}, engine::FillMethod::Radial360, 0, 1);
  ASSERT_EQ(full.fan.size(), 7u) << "centre, start, four corners, back to the start";
  EXPECT_NEAR(glm::distance(full.fan[1], full.fan.back()), 0.0f, 1e-3f);
}

TEST(TextAlignment, ReadsPlainAndNinePointNames) {
  struct Case {
    const char* name;
    bool known;
    engine::ui::TextAlign align;
  };
  const Case cases[] = {
      {"left", true, {0, 0.5f}},         {"Center", true, {0.5f, 0.5f}}, {"right", true, {1, 0.5f}},
      {"UpperLeft", true, {0, 0}},       {"lower right", true, {1, 1}},  {"MiddleRight", true, {1, 0.5f}},
      {"diagonal", false, {0.5f, 0.5f}},  // unknown names centre
  };
  for (const Case& c : cases) {
    engine::ui::TextAlign a{-1, -1};
    EXPECT_EQ(engine::ui::parseAlignment(c.name, a), c.known) << c.name;
    EXPECT_EQ(a, c.align) << c.name;
  }
}

}  // namespace
