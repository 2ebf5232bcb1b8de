#include <gtest/gtest.h>

#include <vector>

#include "engine/Looks.h"
#include "game/cameras/CameraShake.h"
#include "game/cameras/TransparentScript.h"
#include "tests/cameras/CameraFixture.h"

namespace camtest {
namespace {

using engine::Material;
using engine::Vec3;
using game::CameraShake;
using game::TransparentScript;

// The component is authored disabled, so a test decides when the shake begins. The camera stands
// away from the origin, so returning to its place cannot be mistaken for being set to zero.
struct Shake : Scene {
  Shake()
      : Scene(
            R"([{"name": "Main Camera", "position": [1, 2, 3], "components": [{"kind": "CameraShake", "enabled": false}]}])") {
  }
  CameraShake& shake() { return get<CameraShake>("Main Camera"); }
  engine::Transform& camera() { return at("Main Camera"); }
};

// The remaining duration starts at 2 and falls by the frame time times decreaseFactor. With a
// factor of 2 each frame takes off 2/60, so 60 frames use it up.
TEST(CameraShake, ShakesForTwoSecondsOfDecayThenHoldsTheRecordedPlace) {
  struct Case {
    float decreaseFactor;
    int framesShaking;  // at 60 frames a second
  } cases[] = {
      {1, 120},  // two seconds
      {2, 60},   // twice the decay: one second
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decreaseFactor);
    Shake s;
    s.frames();
    s.shake().decreaseFactor = c.decreaseFactor;
    s.shake().setEnabled(true);
    EXPECT_TRUE(s.ctx.logged("camera enable "));
    EXPECT_FLOAT_EQ(s.shake().shakeDuration, 2);
    bool moved = false;
    // Stops two frames short of the end, and the four frames run afterwards pass it, so rounding
    // in the countdown cannot upset either check.
    for (int i = 0; i < c.framesShaking - 2; ++i) {
      s.frames();
      // Offsets are measured from the recorded place, so they stay within 0.7 however long the
      // shake runs instead of adding up.
      EXPECT_LE(glm::length(s.camera().position() - Vec3(1, 2, 3)), 0.7f + 1e-5f);
      // Gathered over all the frames, since a single offset may happen to be tiny.
      moved = moved || glm::length(s.camera().position() - Vec3(1, 2, 3)) > 1e-4f;
    }
    EXPECT_TRUE(moved);
    EXPECT_GT(s.shake().shakeDuration, 0);
    s.frames(4);
    EXPECT_FLOAT_EQ(s.shake().shakeDuration, 0);
    EXPECT_TRUE(near(s.camera().position(), {1, 2, 3}, 0));

    s.camera().setPosition({9, 9, 9});  // nothing else may move the camera while it holds
    s.frames();
    EXPECT_TRUE(near(s.camera().position(), {1, 2, 3}, 0));
  }
}

// Enabling records the camera's place and refills the duration to 2, though half a second was
// already used. Wherever the camera is left after disabling becomes the centre of the next shake.
TEST(CameraShake, EnablingAgainRestartsFromWhereTheCameraIsNow) {
  Shake s;
  s.frames();
  s.shake().setEnabled(true);
  s.frames(30);
  s.shake().setEnabled(false);
  const Vec3 offset = s.camera().position();
  s.shake().setEnabled(true);
  EXPECT_FLOAT_EQ(s.shake().shakeDuration, 2);
  EXPECT_TRUE(near(fieldOf<Vec3>(s.shake(), "originalPos"), offset, 0));
}

// The countdown follows scaled time, so at a time scale of 0 thirty frames take nothing off it.
TEST(CameraShake, AFrozenGameDoesNotUseUpTheShake) {
  Shake s;
  s.frames();
  s.shake().setEnabled(true);
  s.ctx.setTimeScale(0);
  s.frames(30);
  EXPECT_FLOAT_EQ(s.shake().shakeDuration, 2);
  EXPECT_EQ(s.shake().camTransform.get(), &s.camera()) << "its own transform when none is authored";
}

// These must equal the materials written in the SeeThrough scene, with kTrans matching the
// volume's own trans, because the tests compare whole materials.
const Material kTrans{{1, 1, 1, 0.3f}, true};
const Material kRed{{1, 0, 0, 1}, false};
const Material kBlue{{0, 0, 1, 1}, false};
const Material kGreen{{0, 1, 0, 1}, false};

// Holds one object for each way a hurdle can differ: one material, two materials, the renderer on
// a child, no materials, no hurdle tag, and nothing to draw.
struct SeeThrough : Scene {
  SeeThrough()
      : Scene(R"([
          {"name": "Volume", "components": [{"kind": "TransparentScript", "trans": {"color": [1, 1, 1, 0.3], "transparent": true}}]},
          {"name": "Barrel", "tag": "Hurdle", "components": [{"kind": "MeshRenderer", "materials": [{"color": [1, 0, 0, 1]}]}]},
          {"name": "Bus", "tag": "Hurdle", "components": [{"kind": "MeshRenderer", "mesh": "bus",
            "materials": [{"color": [0, 0, 1, 1]}, {"color": [0, 1, 0, 1]}]}]},
          {"name": "Crate", "tag": "Hurdle", "children": [
            {"name": "Mesh", "components": [{"kind": "MeshRenderer", "materials": [{"color": [0, 1, 0, 1]}]}]}]},
          {"name": "Bare", "tag": "Hurdle", "components": [{"kind": "MeshRenderer"}]},
          {"name": "Tree", "components": [{"kind": "MeshRenderer", "materials": [{"color": [0, 1, 0, 1]}]}]},
          {"name": "Ghost", "tag": "Hurdle"}])") {
    frames();
  }
  TransparentScript& volume() { return get<TransparentScript>("Volume"); }
  // Returns the renderer's live list, so a test that needs the earlier look must copy it before
  // the swap.
  std::vector<Material>& look(const std::string& path) { return get<engine::MeshRenderer>(path).materials; }
  engine::SceneObject& obj(const std::string& path) { return ctx.object(path); }
};

// Entering only records: mats takes the hurdle's look and transparent gets as many entries. The
// swap waits for stayed, and left puts the recorded look back.
TEST(TransparentScript, AHurdleIsSeeThroughWhileItStaysAndGetsItsLookBack) {
  SeeThrough s;
  s.volume().entered(s.obj("Barrel"));
  EXPECT_EQ(s.volume().mats, std::vector<Material>{kRed});
  EXPECT_EQ(s.volume().transparent.size(), 1u);
  EXPECT_EQ(s.look("Barrel"), std::vector<Material>{kRed}) << "see-through from the first stay step on";
  ASSERT_EQ(s.volume().hurdlesTriggered.size(), 1u);

  s.volume().stayed(s.obj("Barrel"));
  EXPECT_EQ(s.look("Barrel"), std::vector<Material>{kTrans});
  EXPECT_EQ(s.volume().transparent, std::vector<Material>{kTrans});

  s.volume().left(s.obj("Barrel"));
  EXPECT_EQ(s.look("Barrel"), std::vector<Material>{kRed});
  EXPECT_TRUE(s.volume().hurdlesTriggered.empty());
}

TEST(TransparentScript, OnlyHurdlesWithMaterialsTurnSeeThrough) {
  struct Case {
    const char* path;      // what enters
    const char* renderer;  // where its look sits
    bool counted;          // joins hurdlesTriggered
    bool seeThrough;
  } cases[] = {
      {"Tree", "Tree", false, false},       // not a hurdle
      {"Ghost", nullptr, false, false},     // a hurdle with nothing to draw
      {"Bare", "Bare", true, false},        // no materials: nothing to swap
      {"Crate", "Crate/Mesh", true, true},  // its look on a child
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    SeeThrough s;
    // A copy and not a reference, as stayed changes the renderer's list.
    const std::vector<Material> before = c.renderer ? s.look(c.renderer) : std::vector<Material>{};
    s.volume().entered(s.obj(c.path));
    EXPECT_EQ(s.volume().hurdlesTriggered.size(), c.counted ? 1u : 0u);
    s.volume().stayed(s.obj(c.path));
    if (c.renderer) {
      // Two empty lists compare equal, so without the check on before, Bare would count as
      // see-through.
      EXPECT_EQ(s.look(c.renderer) == std::vector<Material>(before.size(), kTrans) && !before.empty(), c.seeThrough);
      s.volume().left(s.obj(c.path));
      EXPECT_EQ(s.look(c.renderer), before);
    }
    EXPECT_TRUE(s.volume().hurdlesTriggered.empty());
    EXPECT_TRUE(s.ctx.errors().empty());
  }
}

// mats shows only the look of the hurdle that entered last, so Barrel can get red back only if
// each hurdle's look is kept separately.
TEST(TransparentScript, TwoHurdlesInsideEachGetTheirOwnLookBack) {
  SeeThrough s;
  s.volume().entered(s.obj("Barrel"));
  s.volume().entered(s.obj("Bus"));
  EXPECT_EQ(s.volume().mats, (std::vector<Material>{kBlue, kGreen})) << "the one that entered last";
  s.volume().stayed(s.obj("Barrel"));
  s.volume().stayed(s.obj("Bus"));
  EXPECT_EQ(s.look("Barrel"), std::vector<Material>{kTrans});
  EXPECT_EQ(s.look("Bus"), std::vector<Material>(2, kTrans));

  s.volume().left(s.obj("Barrel"));
  EXPECT_EQ(s.look("Barrel"), std::vector<Material>{kRed}) << "its own, not the last one's";
  ASSERT_EQ(s.volume().hurdlesTriggered.size(), 1u);
  EXPECT_EQ(s.volume().hurdlesTriggered[0].get(), &s.obj("Bus"));
  // Barrel's leaving does not disturb Bus, which is still inside and stays see-through.
  s.volume().stayed(s.obj("Bus"));
  EXPECT_EQ(s.look("Bus"), std::vector<Material>(2, kTrans));

  // Gives Bus its look back while it is still inside. Leaving afterwards must keep that look and
  // still take Bus off the list.
  s.volume().ResetMaterials();
  EXPECT_EQ(s.look("Bus"), (std::vector<Material>{kBlue, kGreen}));
  s.volume().left(s.obj("Bus"));
  EXPECT_EQ(s.look("Bus"), (std::vector<Material>{kBlue, kGreen}));
  EXPECT_TRUE(s.volume().hurdlesTriggered.empty());
}

}  // namespace
}  // namespace camtest
