// Pointer events on UI controls: the pedals are event triggers held down, the menus are
// buttons. A press goes to the first control up from the target that handles it.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/UI.h"
#include "tests/engine/TestKinds.h"

namespace enginetest {
namespace {
using engine::PointerEvent;

class UITest : public EngineTest {
 protected:
  // Every control reports to the one probe on Target, so tests read its fields to learn which
  // binding ran. A binding is either a plain "path:Kind.Operation" string or an object that adds
  // an argument.
  UITest() {
    ctx.adopt(R"({"objects": [{"name": "Canvas", "components": [{"kind": "Canvas"}], "children": [
      {"name": "Target", "components": [{"kind": "Probe", "label": "target"}]},
      {"name": "Race", "components": [{"kind": "Image"}, {"kind": "EventTrigger",
        "pointerDown": [{"call": "Canvas/Target:Probe.SetFlag", "arg": true}],
        "pointerUp": [{"call": "Canvas/Target:Probe.SetFlag", "arg": false}, "Canvas/Target:Probe.Ping"]}]},
      {"name": "Pause",
       "components": [{"kind": "Button", "onClick": ["Canvas/Target:Probe.Ping",
                                                     {"call": "Canvas/Dialog:GameObject.SetActive", "arg": true}]}],
       "children": [{"name": "Label", "components": [{"kind": "Text", "text": "Pause"}]}]},
      {"name": "Panel", "components": [{"kind": "Button", "onClick": [{"call": "Canvas/Target:Probe.SetCount", "arg": 5}]}],
       "children": [
         {"name": "Locked", "components": [{"kind": "Button", "interactable": false, "onClick": ["Canvas/Target:Probe.Ping"]}]},
         {"name": "Off", "components": [{"kind": "Button", "enabled": false, "onClick": ["Canvas/Target:Probe.Ping"]}]},
         {"name": "Pad", "components": [{"kind": "EventTrigger", "pointerDown": ["Canvas/Target:Probe.Ping"]}]}]},
      {"name": "Dialog", "active": false}]}]})");
    // This is an EXPECT because gtest's ASSERT macros return from the function, which a
    // constructor does not allow.
    EXPECT_TRUE(ctx.error().empty()) << ctx.error();
    // The first frame gets the probe's start-up callbacks out of the way, so that after the clear
    // the journal holds only what a test causes.
    ctx.frames(1);
    journal().clear();
  }
  void pointer(PointerEvent::Type type, const std::string& path) {
    // The event is only queued here; the frame that follows delivers it. The path is looked up at
    // once, so this helper suits only objects that still exist.
    ctx.world().queuePointer({type, ctx.object(path), {0, 0}, {0, 0}});
    ctx.frames(1);
  }
  Probe& target() { return ctx.component<Probe>("Canvas/Target"); }
};

TEST_F(UITest, PressAndReleaseOnAnEventTriggerRunItsBindings) {
  auto& trigger = ctx.component<engine::EventTrigger>("Canvas/Race");
  pointer(PointerEvent::Down, "Canvas/Race");
  // The flag proves that SetFlag ran, so the order check below has a real journal entry to
  // compare.
  EXPECT_TRUE(target().flag);
  EXPECT_TRUE(trigger.held);
  // Step 4 of the frame: the bound operation runs before this frame's Update.
  EXPECT_LT(journalIndex("target.SetFlag"), journalIndex("target.Update"));
  // Race binds nothing to a drag, so the flag set by the press must outlast it.
  pointer(PointerEvent::Drag, "Canvas/Race");
  EXPECT_TRUE(target().flag);
  pointer(PointerEvent::Up, "Canvas/Race");
  EXPECT_FALSE(target().flag);
  EXPECT_FALSE(trigger.held);
  // Ping is the second binding in the pointerUp list, so a count of 1 shows that the list runs
  // past its first entry, and that neither the press nor the drag ran it.
  EXPECT_EQ(target().pings, 1);
  EXPECT_TRUE(ctx.errors().empty());
}

TEST_F(UITest, HandlersSeeTheirOwnEventsPointerNotTheMouse) {
  std::vector<PointerEvent> seen;
  // The hook holds the local list by reference and is called for every callback of the probe, so
  // it leaves before touching the list unless the callback is Ping.
  target().hook = [&](Probe&, const std::string& callback) {
    if (callback != "Ping") return;
    const PointerEvent* e = engine::ui::currentEvent();
    ASSERT_NE(e, nullptr);
    // The event is copied, since currentEvent is null again once the handlers are done.
    seen.push_back(*e);
  };
  // The mouse is put somewhere neither finger is, so a handler given the mouse position would fail
  // the checks below.
  ctx.world().input().mousePosition = {5, 5};
  // Two fingers let go in one frame: each handler sees its own.
  ctx.world().queuePointer({PointerEvent::Up, ctx.object("Canvas/Race"), {300, 40}, {0, 0}, 7});
  // Race's release and Pad's press both end in Ping on the same probe, so the list gets one entry
  // for each event, in the order they were queued.
  ctx.world().queuePointer({PointerEvent::Down, ctx.object("Canvas/Panel/Pad"), {900, 600}, {0, 0}, 3});
  ctx.frames(1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].position, engine::Vec2(300, 40));
  EXPECT_EQ(seen[0].pointerId, 7);
  EXPECT_EQ(seen[1].position, engine::Vec2(900, 600));
  EXPECT_EQ(seen[1].pointerId, 3);
  EXPECT_EQ(engine::ui::currentEvent(), nullptr) << "no event outside the handlers";
}

TEST_F(UITest, AClickGoesToTheFirstControlUpFromTheTarget) {
  struct Case {
    const char* path;
    int pings;
    int count;
    const char* why;
  };
  const Case cases[] = {
      {"Canvas/Pause", 1, 0, "a button runs its onClick"},
      {"Canvas/Pause/Label", 1, 0, "a click on a button's label bubbles to the button"},
      {"Canvas/Panel", 0, 5, "a bound argument reaches the operation"},
      {"Canvas/Panel/Locked", 0, 0, "a button that is not interactable keeps the click and does nothing"},
      {"Canvas/Panel/Off", 0, 5, "a disabled button is passed over"},
      {"Canvas/Panel/Pad", 0, 0, "an event trigger keeps the click even with no click bindings"},
      {"Canvas/Target", 0, 0, "nothing to click"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Both counters start from 0 in every row, because the scene and its probe are shared by the
    // whole table.
    target().pings = 0;
    target().count = 0;
    pointer(PointerEvent::Click, c.path);
    EXPECT_EQ(target().pings, c.pings);
    EXPECT_EQ(target().count, c.count);
  }
  // Dialog starts inactive, and only Pause's second binding switches it on, so this also shows
  // that the bindings after Ping ran.
  EXPECT_TRUE(ctx.object("Canvas/Dialog").activeSelf()) << "a GameObject.SetActive binding";
}

TEST_F(UITest, APressShowsOnTheButtonItReaches) {
  auto& pause = ctx.component<engine::Button>("Canvas/Pause");
  auto& panel = ctx.component<engine::Button>("Canvas/Panel");
  // The press is aimed at the label but shows on its parent, so it bubbles just as a click does.
  pointer(PointerEvent::Down, "Canvas/Pause/Label");
  EXPECT_TRUE(pause.pressed);
  pointer(PointerEvent::Up, "Canvas/Pause/Label");
  EXPECT_FALSE(pause.pressed);
  pointer(PointerEvent::Down, "Canvas/Panel/Locked");
  EXPECT_FALSE(panel.pressed) << "the locked button in front of it kept the press";
  pointer(PointerEvent::Up, "Canvas/Panel/Locked");
}

TEST_F(UITest, EventsOnInactiveOrDestroyedTargetsDoNothing) {
  ctx.object("Canvas/Pause").SetActive(false);
  // The label is itself still active; its parent being off is enough to stop the click.
  pointer(PointerEvent::Click, "Canvas/Pause/Label");
  EXPECT_EQ(target().pings, 0);
  ctx.object("Canvas/Pause").SetActive(true);

  // A binding whose object went is a line in the log.
  ctx.world().Destroy(ctx.object("Canvas/Target"));
  ctx.frames(1);
  pointer(PointerEvent::Click, "Canvas/Panel");
  // Panel has one binding, so one click gives exactly one line.
  ASSERT_EQ(ctx.errors().size(), 1u);
  EXPECT_NE(ctx.errors()[0].find("Canvas/Target:Probe.SetCount: its object is gone"), std::string::npos)
      << ctx.errors()[0];
  // And an event for a target that went is dropped.
  engine::ObjectRef pause = ctx.object("Canvas/Pause");
  ctx.world().Destroy(ctx.object("Canvas/Pause"));
  ctx.frames(1);
  // The event is queued by hand through a reference taken before the object was destroyed, as the
  // pointer helper would have to look the path up again.
  ctx.world().queuePointer({PointerEvent::Click, pause, {0, 0}, {0, 0}});
  ctx.frames(1);
  // Still the one line from before. Pause's own Ping binding points at the destroyed Target, so
  // running it would have added another.
  EXPECT_EQ(ctx.errors().size(), 1u);
}

// A fill amount stays a fraction whoever writes it: code that adds a frame's time step, a
// scene file, or a scenario's set.
TEST(FillAmountTest, StaysWithinZeroAndOne) {
  struct Case {
    float start;
    float write;  // added to start
    float want;
  } cases[] = {
      {0.9f, 0.3f, 1},       // a bar that grows past full stops at full
      {0.2f, -0.5f, 0},      // and one that shrinks past empty at empty
      {0.25f, 0.25f, 0.5f},  // in between nothing changes
  };
  for (const Case& c : cases) {
    engine::FillAmount f = c.start;
    f += c.write;
    EXPECT_FLOAT_EQ(f, c.want) << c.start << " + " << c.write;
  }
  engine::FillAmount nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FLOAT_EQ(nan, 0);

  SceneContext ctx;
  ctx.adopt(R"({"objects": [{"name": "Bar", "components": [{"kind": "Image", "fillAmount": 1.5}]}]})");
  ASSERT_TRUE(ctx.error().empty()) << ctx.error();
  EXPECT_FLOAT_EQ(ctx.component<engine::Image>("Bar").fillAmount, 1);
}

}  // namespace
}  // namespace enginetest
