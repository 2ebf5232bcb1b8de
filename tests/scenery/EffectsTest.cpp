#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/Animation.h"
#include "engine/Looks.h"
#include "engine/Registry.h"
#include "engine/UI.h"
#include "game/scenery/gui.h"
#include "tests/cameras/CameraFixture.h"

namespace {

using camtest::Scene;

// The two flares start in opposite states on purpose. Blue is off, so seeing it lit at 0.05 s
// proves that its routine has run; red is on and stays so until its own routine begins at 0.5 s.
const char* kLightBar = R"([
  {"name": "Bar", "components": [{"kind": "LensFlayerHandlerScript", "car1BL": "Bar/Blue", "car1RL": "Bar/Red"}],
   "children": [
     {"name": "Blue", "components": [{"kind": "LensFlare", "enabled": false}]},
     {"name": "Red", "components": [{"kind": "LensFlare", "enabled": true}]}]}])";

TEST(LensFlayerHandlerScript, DoubleFlashesBlueThenRedOnceASecond) {
  // Short frames: a wait ends on the first frame at or after it is due, so the pattern drifts
  // by at most a frame a step, far less than the half slot the samples leave.
  Scene s(kLightBar, 0.001);
  auto& blue = s.get<engine::LensFlare>("Bar/Blue");
  auto& red = s.get<engine::LensFlare>("Bar/Red");
  // Lit at time t (seconds since start-up), sampled in the middle of each 0.1 s slot.
  struct Slot {
    double at;
    bool blue, red;
  } slots[] = {
      {0.05, true, true},  // red keeps its authored state until its routine first runs
      {0.15, false, true},  {0.25, true, true},  {0.35, false, true},
      {0.45, false, true},  {0.55, false, true},  // red's first flash at 0.5 s
      {0.65, false, false}, {0.75, false, true}, {0.85, false, false},
      {0.95, false, false}, {1.05, true, false},  // the next cycle
      {1.55, false, true},
  };
  s.frames();  // start-up
  double now = 0;
  for (const Slot& slot : slots) {
    // seconds() takes a duration, not a point in time, so the difference to the last sample is
    // passed. The slots therefore have to stay in ascending order.
    s.ctx.seconds(slot.at - now);
    now = slot.at;
    EXPECT_EQ(blue.enabled(), slot.blue) << "at " << slot.at;
    EXPECT_EQ(red.enabled(), slot.red) << "at " << slot.at;
  }
  // Frozen with the game, in whatever state.
  s.ctx.setTimeScale(0);
  s.ctx.seconds(2);
  EXPECT_FALSE(blue.enabled());
  EXPECT_TRUE(red.enabled());
}

TEST(LensFlayerHandlerScript, ThePoliceLightBarPrefabFlashes) {
  // Loads the prefab that the game itself uses, so an edit to its flare names or wiring fails
  // here. The text is copied into the test's own files before adopt, because the scene refers to
  // the prefab by path.
  std::ifstream in(std::string(BUSGAME_GAME_SCENES) + "/prefabs/PoliceLights.json");
  std::stringstream text;
  text << in.rdbuf();
  Scene s("[]", 0.001);
  s.ctx.write("prefabs/PoliceLights.json", text.str());
  s.ctx.adopt(R"({"objects": [{"name": "Police", "children": [{"prefab": "prefabs/PoliceLights.json"}]}]})");
  // Fatal, as the lookups below need the adopted objects to exist.
  ASSERT_TRUE(s.ctx.error().empty()) << s.ctx.error();
  s.frames();
  auto& blue = s.get<engine::LensFlare>("Police/PoliceLights/Blue");
  auto& red = s.get<engine::LensFlare>("Police/PoliceLights/Red");
  EXPECT_TRUE(blue.enabled());
  EXPECT_FALSE(red.enabled());
  // 0.55 s is the middle of red's first flash, when blue has finished its pair.
  s.ctx.seconds(0.55);
  EXPECT_FALSE(blue.enabled());
  EXPECT_TRUE(red.enabled());
}

// Five slots of 0.03 s make a cycle of 0.15 s, and the first wait takes one more slot. The sample
// at 0.315 s is (0.315 - 0.03) / 0.03 = 9.5 slots in, so slot 9, which is the fifth of the second
// cycle. There only the image is disabled; its sprite stays f4. Frames of 0.005 s give six to a
// slot.
TEST(FlameAnimation, ShowsFourFramesAndHidesInTheFifthSlot) {
  Scene s(R"([{"name": "Fire", "components": [
      {"kind": "Image", "enabled": false, "sprite": "none"},
      {"kind": "FlameAnimation", "Flame": "Fire", "time": 5,
       "flame1": "f1", "flame2": "f2", "flame3": "f3", "flame4": "f4"}]}])",
          0.005);
  auto& image = s.get<engine::Image>("Fire");
  s.frames();  // start-up: the slot length becomes 0.03 s whatever the scene said
  struct Slot {
    double at;
    bool shown;
    const char* sprite;
  } slots[] = {
      {0.015, false, "none"},  // the first wait: the authored state
      {0.045, true, "f1"},    {0.075, true, "f2"},  {0.105, true, "f3"},
      {0.135, true, "f4"},    {0.165, false, "f4"},  // the hidden fifth slot
      {0.195, true, "f1"},    {0.315, false, "f4"},
  };
  double now = 0;
  for (const Slot& slot : slots) {
    s.ctx.seconds(slot.at - now);
    now = slot.at;
    EXPECT_EQ(image.enabled(), slot.shown) << "at " << slot.at;
    EXPECT_EQ(image.sprite, slot.sprite) << "at " << slot.at;
  }
  // Paused in the hidden slot. Had the cycle gone on, 0.815 s would fall in a slot that shows a
  // sprite.
  s.ctx.setTimeScale(0);
  s.ctx.seconds(0.5);
  EXPECT_FALSE(image.enabled());
}

// playAutomatically is off, so only StopAnimation can start these clips. A delay of 0 still goes
// through the scheduler, which is why two frames run before the first check. The extra 0.05 s at
// the end lets the 2 s delay fall due with a margin of whole frames.
TEST(StopAnimation, StartsTheClipAfterItsDelayAndTheAnimatorRunsSlow) {
  Scene s(R"([
    {"name": "Now", "components": [{"kind": "Animation", "clips": ["spin"], "clip": "spin", "playAutomatically": false},
                                   {"kind": "StopAnimation", "animtimestart": 0}]},
    {"name": "Later", "components": [{"kind": "Animation", "clips": ["spin"], "clip": "spin", "playAutomatically": false},
                                     {"kind": "StopAnimation", "animtimestart": 2}]},
    {"name": "Slow", "components": [{"kind": "Animator"}, {"kind": "testanimator"}]}])");
  s.frames();  // start-up schedules the clips
  s.frames();
  EXPECT_TRUE(s.get<engine::Animation>("Now").isPlaying());
  EXPECT_FALSE(s.get<engine::Animation>("Later").isPlaying());
  EXPECT_FLOAT_EQ(s.get<engine::Animator>("Slow").speed, 0.15f);
  s.ctx.seconds(2.05);
  EXPECT_TRUE(s.get<engine::Animation>("Later").isPlaying());
}

// The button spans 10..160 by 10..110, so (80, 60) hits it and (400, 400) misses.
TEST(gui, SwitchesBetweenDayAndNight) {
  Scene s(R"([
    {"name": "sun", "components": [{"kind": "Light", "intensity": 1}, {"kind": "Sky"}]},
    {"name": "Switch", "components": [{"kind": "gui",
       "mat": {"top": "#101030", "bottom": "#202040"}, "mat1": {"top": "#3f7fd9", "bottom": "#cfe3f5"}}]}])");
  auto& sw = s.get<game::gui>("Switch");
  auto& sky = s.get<engine::Sky>("sun");
  auto& sun = s.get<engine::Light>("sun");
  s.frames();
  ASSERT_EQ(s.ctx.world().guiButtons().size(), 1u);
  EXPECT_EQ(s.ctx.world().guiButtons()[0].label, "DAY");
  EXPECT_EQ(s.ctx.world().guiButtons()[0].rect, engine::Vec4(10, 10, 150, 100));

  // A click is only queued here; the script sees it during the next frame, so frames() has to run
  // before the results are read.
  s.ctx.world().queueGuiClick({80, 60});
  s.frames();
  EXPECT_EQ(sw.name, "NIGHT");
  EXPECT_FLOAT_EQ(sun.intensity, 0.1f);
  EXPECT_EQ(sky.top, sw.mat.top);
  EXPECT_EQ(sky.bottom, sw.mat.bottom);

  s.ctx.world().queueGuiClick({80, 60});
  s.frames();
  EXPECT_EQ(sw.name, "DAY");
  EXPECT_FLOAT_EQ(sun.intensity, 0.0f);
  EXPECT_EQ(sky.top, sw.mat1.top);

  s.ctx.world().queueGuiClick({400, 400});  // beside the button
  s.frames();
  EXPECT_EQ(sw.name, "DAY");
}

TEST(TestScript, RevealsItsObject) {
  Scene s(
      R"([{"name": "Hidden", "active": false}, {"name": "Dev", "components": [{"kind": "TestScript", "path": "Hidden"}]}])");
  s.frames();
  // The method is called by its name through the registry, so this also checks that TestScript has
  // it registered. The target is inactive at that time and must still be found by its path.
  ASSERT_TRUE(engine::Registry::call(*s.ctx.object("Dev").GetComponent("TestScript"), "buttonClicked", {}));
  EXPECT_TRUE(s.ctx.object("Hidden").activeSelf());
}

}  // namespace
