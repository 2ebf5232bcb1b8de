// Every screen of the game, in every dialog state we can reach, read as a player reads it:
// no two visible texts or controls on top of each other, no text cut off by its box, its
// background or the screen, no control left bright over a dimming, and the buttons of an
// open dialog reachable whatever cover is up.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "engine/UILayout.h"
#include "engine/world/Wayfinding.h"
#include "frontend/GuideArrow.h"
#include "frontend/TextMetrics.h"
#include "game/ads/AdMediationManager.h"
#include "game/progress/GameplayScript.h"
#include "game/progress/StoredChoices.h"
#include "sdk/AdNetwork.h"
#include "tests/RealScenesFixture.h"

namespace {

namespace ui = engine::ui;
using engine::SceneObject;
using engine::Vec2;

const frontend::TextMetrics& metrics() {
  static const frontend::TextMetrics m;
  return m;
}

// The sizes a phone held sideways and the desktop window show.
const Vec2 kScreens[] = {{1280, 720}, {2400, 1080}};

bool isAncestor(const SceneObject* a, const SceneObject* b) {
  for (const engine::Transform* t = b->transform().parent(); t; t = t->parent())
    if (&t->gameObject() == a) return true;
  return false;
}

ui::Rect intersect(const ui::Rect& a, const ui::Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

bool containsRect(const ui::Rect& outer, const ui::Rect& inner, float slack = 1.0f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
         inner.y + inner.h <= outer.y + outer.h + slack;
}

struct Item {
  const SceneObject* object = nullptr;
  std::string name;
  ui::Rect box;       // the ink of a text, the rectangle of anything else
  ui::Rect rect;      // the element's rectangle
  float alpha = 0;    // of its image, 0 without one
  bool text = false;  // a visible text
  bool control = false;
  bool image = false;  // a visible image
  bool overflows = false;
  float pixels = 0;  // a text's font size on the screen
  std::size_t order = 0;
  int layer = 0;  // the sortingOrder it is drawn at
};

int layerOf(const SceneObject& o) {
  for (const SceneObject* p = &o; p;) {
    if (const auto* c = p->GetComponent<engine::Canvas>();
        c && c->enabled() && (c->overrideSorting || !p->transform().parent()))
      return c->sortingOrder;
    const engine::Transform* t = p->transform().parent();
    p = t ? &t->gameObject() : nullptr;
  }
  return 0;
}

float imageAlpha(const SceneObject& o) {
  if (auto* i = o.GetComponent<engine::Image>(); i && i->enabled()) return i->color.a;
  if (auto* r = o.GetComponent<engine::RawImage>(); r && r->enabled()) return r->color.a;
  return 0;
}

std::vector<Item> visibleItems(const engine::World& world, Vec2 screen) {
  std::vector<Item> out;
  const auto layout = ui::layout(world, screen);
  std::set<const SceneObject*> canvases;
  for (const ui::Element& e : layout)
    if (e.object->GetComponent<engine::Canvas>() && e.rect == ui::Rect{0, 0, screen.x, screen.y})
      canvases.insert(e.object);
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const ui::Element& e = layout[i];
    if (e.rect.w <= 0.5f || e.rect.h <= 0.5f) continue;
    Item it;
    it.object = e.object;
    it.name = e.object->path();
    it.rect = e.rect;
    it.box = e.rect;
    it.order = i;
    it.layer = layerOf(*e.object);
    it.alpha = imageAlpha(*e.object);
    it.image = it.alpha > 0.05f && !canvases.count(e.object);
    const auto* txt = e.object->GetComponent<engine::Text>();
    if (txt && txt->enabled() && txt->color.a > 0.05f && txt->text.find_first_not_of(" \t\n") != std::string::npos) {
      const auto placed =
          metrics().place(txt->text, e.rect, screen.y, std::max(1.0f, txt->fontSize * e.scale), txt->alignment);
      it.text = true;
      it.box = placed.box;
      it.overflows = placed.overflows;
      it.pixels = placed.pixels;
    }
    // The way-finding pieces draw themselves in their rectangles: the minimap is a panel,
    // the guide arrow's rectangle holds its caption.
    if (const auto* m = e.object->GetComponent<engine::Minimap>(); m && m->enabled()) {
      it.image = true;
      it.alpha = 0.9f;
    }
    if (const auto* g = e.object->GetComponent<engine::GuideArrow>(); g && g->enabled()) it.text = true;
    const auto* b = e.object->GetComponent<engine::Button>();
    const auto* t = e.object->GetComponent<engine::EventTrigger>();
    it.control = ((b && b->enabled()) || (t && t->enabled())) && (it.image || it.text);
    if (it.text || it.image) out.push_back(it);
  }
  // The ad network's banner is drawn over everything: nothing of the game may sit under it.
  if (const sdk::AdNetwork* net = sdk::AdNetwork::find(world))
    for (const sdk::ScreenAd& a : net->onScreen(screen))
      if (a.kind == sdk::AdKind::Banner) {
        Item it;
        it.name = "the banner ad";
        it.rect = it.box = {a.panel.x, screen.y - (a.panel.y + a.panel.w), a.panel.z, a.panel.w};
        it.alpha = 1;
        it.image = it.control = true;
        it.order = layout.size();
        it.layer = 1 << 20;
        out.push_back(it);
      }
  return out;
}

bool related(const Item& a, const Item& b) {
  if (!a.object || !b.object) return false;
  return a.object == b.object || isAncestor(a.object, b.object) || isAncestor(b.object, a.object);
}

// What a player would call wrong with this screen, one line each.
std::vector<std::string> problems(const engine::World& world, Vec2 screen) {
  std::vector<std::string> out;
  const std::vector<Item> items = visibleItems(world, screen);
  const ui::Rect full{0, 0, screen.x, screen.y};
  auto panel = [](const Item& p) { return p.image && p.alpha >= 0.5f; };

  for (const Item& t : items) {
    // Wholly off the screen (a settings bar slid away) is hidden, not cut off.
    if (!t.text || intersect(full, t.box).w <= 0) continue;
    if (t.overflows) out.push_back(t.name + ": the text does not fit its box");
    if (!containsRect(full, t.box)) out.push_back(t.name + ": the text runs off the screen");
    // A label must stay on its own background: the nearest ancestor that draws one.
    for (const Item& p : items)
      if (p.image && p.object && isAncestor(p.object, t.object) && p.rect.w < screen.x * 0.95f) {
        bool nearer = false;
        for (const Item& q : items)
          if (q.image && q.object && q.object != p.object && isAncestor(p.object, q.object) &&
              isAncestor(q.object, t.object))
            nearer = true;
        if (!nearer && !containsRect(p.rect, t.box, 2)) out.push_back(t.name + ": the text sticks out of " + p.name);
      }
  }

  // Lines stacked in one column read as separate lines only with air between them: the
  // ink of two texts a player reads together (a caption over a bar label, a title over a
  // column heading, a tile's name over its lock) is a fifth of the smaller font apart, and
  // a text keeps a little less than that clear of its own background's top and bottom.
  auto clearance = [](const Item& a, const Item& b) { return 0.2f * std::min(a.pixels, b.pixels); };
  auto coveredBetween = [&](std::size_t first, std::size_t last) {
    for (std::size_t k = first + 1; k < last; ++k) {
      const Item& p = items[k];
      if (!p.image || related(p, items[first])) continue;
      const bool dimming = p.alpha >= 0.2f && p.rect.w * p.rect.h >= full.w * full.h * 0.95f;
      const ui::Rect under = intersect(p.rect, items[first].box);
      if (dimming || (panel(p) && under.w * under.h > 0)) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < items.size(); ++i)
    for (std::size_t j = 0; j < items.size(); ++j) {
      const Item& a = items[i];
      const Item& b = items[j];
      if (!a.text || !b.text || !a.object || !b.object || a.object == b.object) continue;
      if (a.pixels <= 0 || b.pixels <= 0 || coveredBetween(std::min(i, j), std::max(i, j))) continue;
      // Side by side or diagonal neighbours count too: a heading just off the corner of a
      // title reads as part of it ("PAUSED" over "CONTROLS").
      const float dx = std::max(a.box.x, b.box.x) - std::min(a.box.x + a.box.w, b.box.x + b.box.w);
      const float dy = a.box.y - (b.box.y + b.box.h);  // a above b
      const bool stacked = dy > -0.25f * std::min(a.box.h, b.box.h);
      if (stacked && dx < 0.5f * std::min(a.pixels, b.pixels) && dy < clearance(a, b))
        out.push_back(a.name + " sits right on " + b.name + " (" + std::to_string(static_cast<int>(dy)) +
                      " px, wants " + std::to_string(static_cast<int>(clearance(a, b))) + ")");
    }
  for (const Item& t : items) {
    if (!t.text || !t.object || t.pixels <= 0) continue;
    const Item* back = nullptr;  // the nearest ancestor that draws a background
    for (const Item& p : items)
      if (p.image && p.object && isAncestor(p.object, t.object) && p.rect.w < screen.x * 0.95f &&
          (!back || isAncestor(back->object, p.object)))
        back = &p;
    if (!back || !containsRect(back->rect, t.box, 2)) continue;
    const float below = t.box.y - back->rect.y, above = back->rect.y + back->rect.h - (t.box.y + t.box.h);
    const float want = 0.15f * t.pixels;
    if (std::min(below, above) < want)
      out.push_back(t.name + " is " + std::to_string(static_cast<int>(std::min(below, above))) +
                    " px from the edge of " + back->name + " (wants " + std::to_string(static_cast<int>(want)) + ")");
  }

  for (std::size_t i = 0; i < items.size(); ++i)
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      const Item& a = items[i];  // drawn first
      const Item& b = items[j];
      if (related(a, b)) {
        // A label and its value on one line must read as two words ("Reward: 100").
        const bool sameLine = a.text && b.text && a.box.y < b.box.y + b.box.h && b.box.y < a.box.y + a.box.h;
        const float gap = std::max(a.box.x, b.box.x) - std::min(a.box.x + a.box.w, b.box.x + b.box.w);
        if (sameLine && a.object != b.object && gap < 6)
          out.push_back(a.name + " runs into " + b.name + " (" + std::to_string(static_cast<int>(gap)) + " px apart)");
        continue;
      }
      const ui::Rect in = intersect(a.box, b.box);
      if (in.w * in.h < 4) continue;
      // Hidden behind a panel drawn later (a dialog over the HUD): not an overlap.
      // A panel of a higher layer (a dialog) may lie across part of the HUD; one of the same
      // layer must hide it all.
      bool hidden = false;
      for (std::size_t k = i + 1; k <= j && !hidden; ++k) {
        const Item& p = items[k];
        hidden = panel(p) && !related(p, a) &&
                 (containsRect(p.rect, a.box) || (p.layer > a.layer && containsRect(p.rect, in)));
      }
      if (hidden) continue;
      const bool textOrControlA = a.text || a.control;
      const bool textOrControlB = b.text || b.control;
      std::string what;
      if (textOrControlA && textOrControlB)
        what = "overlaps";
      else if (a.text && b.image)
        what = "is drawn over by";
      else if (a.control && panel(b))
        what = "is drawn over by";
      else if (panel(a) && b.control && a.rect.w < screen.x * 0.6f && !containsRect(a.rect, b.box))
        what = "straddles the edge of";
      else if (a.image && b.text && a.rect.w < screen.x * 0.6f && !containsRect(a.rect, b.box))
        what = "straddles the edge of";
      if (!what.empty())
        out.push_back(what == "straddles the edge of" ? b.name + " " + what + " " + a.name
                                                      : a.name + " " + what + " " + b.name);
    }

  // A dimming over the screen leaves no control bright on top of it, except its own and
  // those of a dialog drawn above it.
  for (const Item& d : items) {
    if (!d.image || d.alpha < 0.2f || d.alpha > 0.97f || d.rect.w * d.rect.h < full.w * full.h * 0.95f) continue;
    for (const Item& c : items) {
      if (!c.control || c.order <= d.order || !c.object || isAncestor(d.object, c.object)) continue;
      bool inDialog = false;
      for (const Item& p : items)
        if (panel(p) && p.order > d.order && p.object != c.object && isAncestor(p.object, c.object)) inDialog = true;
      if (!inDialog) out.push_back(c.name + " stays bright over the dimming " + d.name);
    }
  }
  return out;
}

std::string join(const std::vector<std::string>& lines) {
  std::ostringstream s;
  for (const auto& l : lines) s << "\n    " << l;
  return s.str();
}

class ScreenLayout : public RealScenesFixture {
 protected:
  void SetUp() override {
    RealScenesFixture::SetUp();
    sdk::NetworkSettings s;
    s.latency = 0.2f;
    sdk::NetworkSettings::use(s);
    game::AdMediationManager::ispause = false;
  }
  void TearDown() override {
    sdk::NetworkSettings::use({});
    RealScenesFixture::TearDown();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kDt);
  }
  void seconds(double s) {
    const double until = world.time().unscaledTime + s;
    while (world.time().unscaledTime + 1e-9 < until) world.frame(kDt);
  }
  SceneObject& at(const std::string& path) {
    SceneObject* o = world.findPath(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }
  void check(const std::string& state) {
    ++states;
    for (Vec2 s : kScreens) {
      const auto found = problems(world, s);
      EXPECT_TRUE(found.empty()) << world.sceneName() << ", " << state << ", " << s.x << "x" << s.y << ":"
                                 << join(found);
    }
  }
  // Each dialog, panel and hidden control of the loaded scene shown on its own, as the
  // scene's own code would show it.
  void checkEachHidden(const std::string& base, const std::set<std::string>& skip = {}) {
    std::vector<SceneObject*> hidden;
    std::function<void(SceneObject&, bool)> walk = [&](SceneObject& o, bool underCanvas) {
      underCanvas = underCanvas || o.GetComponent<engine::Canvas>() != nullptr;
      for (engine::Transform* ch : o.transform().children()) {
        SceneObject& c = ch->gameObject();
        if (!c.activeSelf()) {
          if (underCanvas && o.activeInHierarchy() && imageAlpha(c) > 0 && !skip.count(c.name) &&
              !c.GetComponentsInChildren<engine::Button>(true).empty())
            hidden.push_back(&c);
          continue;
        }
        walk(c, underCanvas);
      }
    };
    for (SceneObject* r : world.roots()) walk(*r, false);
    for (SceneObject* o : hidden) {
      o->SetActive(true);
      check(base + " with " + o->path() + " shown");
      o->SetActive(false);
    }
  }
  int states = 0;
};

TEST_F(ScreenLayout, MenuScreensInEveryDialogState) {
  // As on a phone: the banner is up at the top of every screen.
  world.platform().platform = engine::RuntimePlatform::Android;
  load("MainMenu");  // brings the persistent ad manager and music, as the splash does
  for (const std::string& scene : world.catalogue()) {
    if (scene == "GamePlay") continue;
    load(scene);
    seconds(0.5);  // the banner is up
    check("as it opens");
    checkEachHidden("as it opens");
  }
  // Each mode's tiles with some levels finished and the rest locked.
  for (int mode = 1; mode <= 3; ++mode) {
    world.store().SetInt("SelectedMode", mode);
    world.store().SetInt("totalLevels" + std::to_string(mode), 3);
    for (int level = 1; level <= 2; ++level) game::stored::markDone(world.store(), mode, level);
    load("LevelSelection");
    frames(2);
    check("level selection of mode " + std::to_string(mode) + ", two levels done");
  }
  // The garage with each bus on show, locked and owned.
  load("BusSelection");
  frames(2);
  for (int bus = 2; bus <= 4; ++bus) {
    world.queuePointer({engine::PointerEvent::Click, &at("Canvas/Right"), {0, 0}, {0, 0}});
    frames(2);
    check("bus " + std::to_string(bus) + " locked");
  }
  std::printf("  %d menu states checked at %zu screen sizes\n", states, std::size(kScreens));
}

TEST_F(ScreenLayout, LevelsInEveryDialogState) {
  world.platform().platform = engine::RuntimePlatform::Android;
  load("MainMenu");
  struct Case {
    int mode, level;
  };
  // A free level, every time-trial level (the clock sits over the caption), an arcade track.
  const Case cases[] = {{1, 1}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 1}};
  for (const Case& c : cases) {
    const std::string name = "mode " + std::to_string(c.mode) + " level " + std::to_string(c.level);
    world.store().SetInt("SelectedMode", c.mode);
    world.store().SetInt("CurrentLevel" + std::to_string(c.mode), c.level);
    load("GamePlay");
    ASSERT_EQ(world.findObjectOfType<game::GameplayScript>()
                  ->levelobjectives->transform()
                  .child(static_cast<std::size_t>(c.mode == 2 ? c.level + 4 : 0))
                  .gameObject()
                  .activeSelf(),
              c.mode != 3)
        << name << " is the level on show";
    seconds(0.5);
    check(name + ", the objective dialog");
    world.queuePointer({engine::PointerEvent::Click, &at("Canvas/HUD/ObjectiveDialog/OK"), {0, 0}, {0, 0}});
    frames(3);
    check(name + ", driving with buttons");
    for (const char* scheme : {"SteeringOptionClicked", "TiltOptionClicked", "ButtonsOptionClicked"}) {
      world.queuePointer({engine::PointerEvent::Click, &at("Canvas/HUD/PauseButton"), {0, 0}, {0, 0}});
      frames(2);
      // The pause button's interstitial is up at once; the player closes it, as on a phone,
      // and an open full-screen ad holds the whole app (scene loads included) until then.
      if (sdk::AdNetwork* net = sdk::AdNetwork::find(world)) net->closeFullScreen();
      frames(2);
      check(name + ", paused");
      if (std::string(scheme) == "SteeringOptionClicked") {
        // Each render scale the graphics button offers: its caption fits at every one, and
        // the HUD is laid out alike, since only the 3D scene is drawn at the scale.
        seconds(0.5);  // the dialog has slid all the way in
        const auto before = ui::layout(world, kScreens[0]);
        for (int i = 0; i < 4; ++i) {
          world.queuePointer(
              {engine::PointerEvent::Click, &at("Canvas/HUD/PauseDialog/GraphicsOption"), {0, 0}, {0, 0}});
          frames(1);
          check(name + ", paused, graphics " + std::to_string(world.store().GetInt("RenderScale", -1)));
          const auto after = ui::layout(world, kScreens[0]);
          ASSERT_EQ(after.size(), before.size()) << name;
          for (std::size_t k = 0; k < after.size(); ++k)
            EXPECT_EQ(after[k].rect.x, before[k].rect.x) << name << ": " << after[k].object->path();
        }
        EXPECT_EQ(world.store().GetInt("RenderScale", -1), 0) << "four presses come back to automatic";
      }
      const std::string option = std::string(scheme) == "SteeringOptionClicked" ? "SteeringOption"
                                 : std::string(scheme) == "TiltOptionClicked"   ? "TiltOption"
                                                                                : "ButtonsOption";
      world.queuePointer({engine::PointerEvent::Click, &at("Canvas/HUD/PauseDialog/" + option), {0, 0}, {0, 0}});
      world.queuePointer({engine::PointerEvent::Click, &at("Canvas/HUD/PauseDialog/Resume"), {0, 0}, {0, 0}});
      frames(3);
      check(name + ", driving after " + option);
    }
    if (c.mode == 1 && c.level == 1) checkEachHidden(name + ", driving");
  }
  std::printf("  %d level states checked at %zu screen sizes\n", states, std::size(kScreens));
}

// A bus standing in a stop's bay: the mission caption, the stop's filling PARKING bar and
// the door button are up together.
TEST_F(ScreenLayout, TheParkingView) {
  world.platform().platform = engine::RuntimePlatform::Android;
  load("MainMenu");
  world.store().SetInt("SelectedMode", 1);
  world.store().SetInt("CurrentLevel1", 3);
  load("GamePlay");
  seconds(0.5);
  world.queuePointer({engine::PointerEvent::Click, &at("Canvas/HUD/ObjectiveDialog/OK"), {0, 0}, {0, 0}});
  frames(3);
  at("LevelObjectives/Level3/Objectives/Stops/Stop1/BarCanvas/Bar").SetActive(true);
  at("Canvas/HUD/PassengerStops/DoorL3_1").SetActive(true);
  frames(1);
  ASSERT_TRUE(at("Canvas/HUD/MissionCaption").activeInHierarchy());
  check("mode 1 level 3, parked at the first stop");
}

// The U-turn sign over a bus facing the wrong way, with the red wrong-way banner up: the sign
// sits clear below the banner wherever over the bus it would be drawn, and where it is when
// the banner is gone.
TEST_F(ScreenLayout, TheTurnRoundSignKeepsClearOfTheWrongWayBanner) {
  world.store().SetInt("SelectedMode", 1);
  world.store().SetInt("CurrentLevel1", 2);
  load("GamePlay");
  frames(2);
  const auto* arrow = at("Canvas/HUD/Wayfinding/GuideArrow").GetComponent<engine::GuideArrow>();
  ASSERT_NE(arrow, nullptr);
  SceneObject& banner = at("Canvas/HUD/WrongWayWarning");
  for (const Vec2 screen : kScreens) {
    const float scale = ui::canvasScale(screen, {1280, 720});
    banner.SetActive(false);
    const Vec2 over{screen.x / 2, screen.y / 2 - 40 * scale};
    EXPECT_EQ(frontend::turnRoundPlace(world, *arrow, over, screen.x, screen.y, scale), over);
    banner.SetActive(true);
    ui::Rect r;
    for (const ui::Element& e : ui::layout(world, screen))
      if (e.object == &banner) r = e.rect;
    ASSERT_GT(r.w, 0);
    const float top = screen.y - (r.y + r.h), bottom = screen.y - r.y;
    const frontend::TurnRoundExtent ext = frontend::turnRoundExtent(scale);
    for (float y : {top - 30 * scale, top + 10 * scale, (top + bottom) / 2, bottom + 5 * scale}) {
      const Vec2 p = frontend::turnRoundPlace(world, *arrow, {screen.x / 2, y}, screen.x, screen.y, scale);
      EXPECT_GE(p.y - ext.up, bottom) << screen.x << "x" << screen.y << ", sign asked at y " << y;
    }
  }
}

// The end of a level on a phone: the banner, the please-wait dimming, then the result
// dialog with the ad manager's loading cover up behind it (the cover waits for game time,
// which the dialog has stopped). The dialog must read and its buttons must take presses.
TEST_F(ScreenLayout, ResultDialogsStayAboveTheLoadingCover) {
  world.platform().platform = engine::RuntimePlatform::Android;
  sdk::NetworkSettings s;
  s.offline = true;
  sdk::NetworkSettings::use(s);
  load("MainMenu");
  struct Case {
    const char* end;
    const char* dialog;
    std::vector<std::string> buttons;
  };
  const Case cases[] = {
      {"ShowGameComplete", "Canvas/HUD/GameCompleteDialog", {"Next", "Restart", "Home", "Like"}},
      {"ShowGameOver", "Canvas/HUD/GameFailDialog", {"Restart", "Home"}},
  };
  for (const Case& c : cases) {
    // The mode's last level: the complete dialog carries its "all done" line.
    world.store().SetInt("SelectedMode", 1);
    world.store().SetInt("CurrentLevel1", 5);
    load("GamePlay");
    frames(2);
    world.queuePointer({engine::PointerEvent::Click, &at("Canvas/HUD/ObjectiveDialog/OK"), {0, 0}, {0, 0}});
    frames(2);
    auto& gameplay = *world.findObjectOfType<game::GameplayScript>();
    if (std::string(c.end) == "ShowGameComplete") {
      gameplay.ShowGameComplete();
    } else {
      gameplay.FailBecause(game::fail::kBeaten);  // the longest reason
      gameplay.ShowGameOver();
    }
    seconds(2.5);
    check(std::string(c.end) + ", please wait");
    seconds(2.5);
    ASSERT_TRUE(at(c.dialog).activeInHierarchy()) << c.dialog;
    SceneObject* cover = world.findPath("AdManager/LoadingBg");
    ASSERT_NE(cover, nullptr);
    ASSERT_TRUE(cover->activeInHierarchy()) << "the cover is up while the time scale is 0";
    check(std::string(c.end) + ", the dialog with the loading cover");
    EXPECT_TRUE(std::string(c.end) == "ShowGameOver" || at(std::string(c.dialog) + "/AllDone").activeInHierarchy());
    for (Vec2 screen : kScreens) {
      const auto layout = ui::layout(world, screen);
      for (const std::string& b : c.buttons) {
        const SceneObject& button = at(std::string(c.dialog) + "/" + b);
        const auto it =
            std::find_if(layout.begin(), layout.end(), [&](const ui::Element& e) { return e.object == &button; });
        ASSERT_NE(it, layout.end()) << b;
        const SceneObject* hit = ui::hitTest(layout, it->rect.center());
        EXPECT_TRUE(hit == &button || (hit && isAncestor(&button, hit)))
            << c.dialog << "/" << b << " at " << screen.x << "x" << screen.y << " is under "
            << (hit ? hit->path() : std::string("nothing"));
      }
    }
  }
}

}  // namespace
