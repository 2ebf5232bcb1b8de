// Key states as a frame's Update sees them: a key is "down" in exactly one frame, "held"
// while it stays down and "up" in the frame after its release.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/TestKinds.h"

namespace enginetest {
namespace {

class InputTest : public EngineTest {
 protected:
  InputTest() {
    ctx.adopt(R"({"objects": [{"name": "Driver", "components": [{"kind": "Probe", "label": "d"}]}]})");
    ctx.component<Probe>("Driver").hook = [this](Probe& self, const std::string& cb) {
      if (cb != "Update") return;
      const engine::Input& in = self.input();
      seenInUpdate = std::string(in.GetKeyDown("Escape") ? "D" : "-") + (in.GetKey("Escape") ? "H" : "-") +
                     (in.GetKeyUp("Escape") ? "U" : "-");
      horizontal = in.GetAxis("Horizontal");
    };
  }
  std::string seenInUpdate;
  float horizontal = 0;
};

TEST_F(InputTest, KeyDownHeldAndUpLastTheRightNumberOfFrames) {
  engine::Input& in = ctx.world().input();
  struct Case {
    std::function<void()> before;  // what the player does before the frame
    const char* seen;              // down, held, up in that frame's Update
    const char* why;
  };
  const Case cases[] = {
      {[&] { in.keyDown("Escape"); }, "DH-", "pressed"},
      {[] {}, "-H-", "still held: not down again"},
      {[&] { in.keyDown("Escape"); }, "-H-", "a repeat while held is no new press"},
      {[&] { in.keyUp("Escape"); }, "--U", "released"},
      {[] {}, "---", "up lasts one frame"},
      {[&] { in.keyUp("Escape"); }, "---", "releasing a key that is not held"},
      {[&] {
         in.keyDown("Escape");
         in.keyUp("Escape");
       },
       "D-U", "a tap between two frames is still seen"},
      {[] {}, "---", "and only once"},
      {[&] {
         in.keyDown("Escape");
         in.releaseAll();
       },
       "D-U", "losing focus releases held keys"},
  };
  for (const Case& c : cases) {
    c.before();
    ctx.frames(1);
    EXPECT_EQ(seenInUpdate, c.seen) << c.why;
  }
}

TEST_F(InputTest, AxesComeFromKeysUnlessHeldAtAValue) {
  engine::Input& in = ctx.world().input();
  in.keyDown("RightArrow");
  ctx.frames(1);
  EXPECT_FLOAT_EQ(horizontal, 1);
  in.keyDown("A");
  ctx.frames(1);
  EXPECT_FLOAT_EQ(horizontal, 0) << "right and left cancel";
  in.setAxis("Horizontal", -0.5f);
  ctx.frames(1);
  EXPECT_FLOAT_EQ(horizontal, -0.5f);
  in.clearAxis("Horizontal");
  in.keyUp("A");
  ctx.frames(1);
  EXPECT_FLOAT_EQ(horizontal, 1);
}

}  // namespace
}  // namespace enginetest
