// The order of the frame and of each component's life, and how a failing callback is
// contained. The game's set-up code leans on this order (Awake finds objects that Start uses).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "tests/engine/TestKinds.h"

namespace enginetest {
namespace {
using Lines = std::vector<std::string>;

// The label is taken by value so that it lives in the coroutine's own frame; a reference to a
// temporary string would dangle once the routine is suspended. The first line is written as soon
// as the routine is started, the second only when the wait is over, even for a wait of 0 seconds.
engine::Routine NoteThenWait(std::string label, float seconds) {
  journal().push_back(label + ".routine");
  co_await engine::WaitForSeconds{seconds};
  journal().push_back(label + ".resumed");
}

class FrameTest : public EngineTest {};

TEST_F(FrameTest, LoadingRunsAwakeAndOnEnableInFileOrderAndStartBeforeTheFirstUpdate) {
  // The journal shows that each component gets Awake and then OnEnable before the next one is
  // touched, and that an object's own components come before its children's.
  ctx.adopt(R"({"objects": [
    {"name": "A", "components": [{"kind": "Probe", "label": "A1"}, {"kind": "Probe", "label": "A2"}],
     "children": [{"name": "Kid", "components": [{"kind": "Probe", "label": "Kid"}]}]},
    {"name": "Off", "active": false, "components": [{"kind": "Probe", "label": "Off"}]},
    {"name": "B", "components": [{"kind": "Probe", "label": "B", "enabled": false}]},
    {"name": "C", "components": [{"kind": "Probe", "label": "C"}]}]})");
  // A disabled component on an active object still gets its set-up; an inactive object gets nothing.
  EXPECT_EQ(journal(), (Lines{"A1.Awake", "A1.OnEnable", "A2.Awake", "A2.OnEnable", "Kid.Awake", "Kid.OnEnable",
                              "B.Awake", "C.Awake", "C.OnEnable"}));
  journal().clear();
  ctx.frames(2);
  // All the Starts come before any Update, and only in the first of the two frames. The disabled B
  // is missing from both.
  EXPECT_EQ(seen({"Start", "Update"}),
            (Lines{"A1.Start", "A2.Start", "Kid.Start", "C.Start", "A1.Update", "A2.Update", "Kid.Update", "C.Update",
                   "A1.Update", "A2.Update", "Kid.Update", "C.Update"}));
}

TEST_F(FrameTest, SetUpOnLoadSeesTheWholeSceneAsAuthored) {
  ctx.adopt(R"({"objects": [
    {"name": "A", "components": [{"kind": "Probe", "label": "A", "awakeFinds": "Later"}]},
    {"name": "Later", "components": [{"kind": "Probe", "label": "L", "awakeFinds": "Hidden"}]},
    {"name": "Hidden", "active": false}]})");
  // "Later" stands after A in the file and is still found, so all objects exist before the first
  // Awake. "Hidden" exists too, but the lookup does not return inactive objects.
  EXPECT_EQ(seen({"found", "missing"}), (Lines{"A.found", "L.missing"}));
}

// Tells what the engine's subsystems (physics, navigation) hear about objects switching.
struct ActivityLog : engine::Subsystem {
  Lines heard;
  void activeChanged(engine::SceneObject& o, bool active) override { heard.push_back(o.name + (active ? "+" : "-")); }
};

TEST_F(FrameTest, AnObjectThatSwitchesItselfOffWhileComingOnStaysOff) {
  ActivityLog subsystem;
  // The world is given a pointer to a local object, so it has to be taken out again at the end of
  // the test, before the local goes away.
  ctx.world().addSubsystem(&subsystem);
  const std::string panel = R"(
    "components": [{"kind": "Probe", "label": "panel", "hidesOnEnable": true}, {"kind": "Probe", "label": "second"}],
    "children": [{"name": "Kid", "components": [{"kind": "Probe", "label": "kid"}]}]}]})";
  struct Case {
    bool authoredActive;
    const char* why;
  };
  for (const Case& c : {Case{true, "on load"}, Case{false, "on activation"}}) {
    SCOPED_TRACE(c.why);
    journal().clear();
    subsystem.heard.clear();
    // The panel text carries on from the "active" value and closes the object, the array and the
    // document, so both cases load the same panel but for that one flag.
    ctx.adopt(std::string(R"({"objects": [{"name": "Panel", "active": )") + (c.authoredActive ? "true," : "false,") +
              panel);
    if (!c.authoredActive) ctx.object("Panel").SetActive(true);
    // The first probe switches the panel off inside its own OnEnable. The second probe and the
    // child must then get no set-up at all, and the first still gets the OnDisable that pairs with
    // its OnEnable.
    EXPECT_EQ(journal(), (Lines{"panel.Awake", "panel.OnEnable", "panel.OnDisable"}));
    EXPECT_FALSE(ctx.object("Panel").activeInHierarchy());
    EXPECT_FALSE(ctx.object("Panel/Kid").activeInHierarchy());
    // The subsystems must not hear even a short on and off. The message is only evaluated when the
    // check fails, so front() is not called on an empty list.
    EXPECT_TRUE(subsystem.heard.empty()) << subsystem.heard.front();
    ctx.frames(1);
    EXPECT_EQ(journal().size(), 3u) << "a part of the switched-off object ran in the frame";
    // The panel has to be really gone before the next case loads another of the same name, and
    // destruction waits for the end of a frame.
    ctx.world().Destroy(ctx.object("Panel"));
    ctx.frames(1);
  }
  ctx.world().removeSubsystem(&subsystem);
}

TEST_F(FrameTest, OneFrameRunsItsStepsInOrder) {
  ctx.dt = 0.02;  // exactly one physics step a frame
  ctx.adopt(R"({"objects": [{"name": "P", "components": [{"kind": "Probe", "label": "P"}]}]})");
  auto& p = ctx.component<Probe>("P");
  // Both are started from Start with no delay, which shows where in the same frame deferred work
  // is picked up: the routine's first part runs inside StartCoroutine, while Ping and the resumed
  // part wait until after Update.
  p.hook = [](Probe& self, const std::string& cb) {
    if (cb != "Start") return;
    self.Invoke("Ping", 0);
    self.StartCoroutine(NoteThenWait("P", 0));
  };
  journal().clear();
  ctx.frames(1);
  EXPECT_EQ(journal(), (Lines{"P.Start", "P.routine", "P.FixedUpdate", "P.Update", "P.Ping", "P.resumed",
                              "P.LateUpdate", "P.OnGUI"}));
}

TEST_F(FrameTest, TimeAdvancesByTheScaledFrameAndPhysicsStepsCatchUp) {
  struct Case {
    double dt;
    float scale;
    int fixedSteps;
    float delta;  // deltaTime in Update
    const char* why;
  };
  const Case cases[] = {
      {0.1, 1, 5, 0.1f, "a tenth of a second holds five physics steps"},
      {0.1, 0, 0, 0, "a paused game steps no physics, and Update still runs"},
      {0.01, 2, 1, 0.02f, "double speed"},
      {1.0, 1, 16, 1 / 3.0f, "a long hitch counts as a third of a second of game time"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    // Each case has its own context, so no physics time left over from one case can add a step to
    // the next.
    SceneContext c(k.dt, k.scale);
    c.adopt(R"({"objects": [{"name": "P", "components": [{"kind": "Probe", "label": "P"}]}]})");
    int fixed = 0;
    // A delta of -1 cannot come from a frame, so the paused case, which expects 0, fails if Update
    // never runs.
    float delta = -1;
    c.component<Probe>("P").hook = [&](Probe& self, const std::string& cb) {
      if (cb == "FixedUpdate") {
        ++fixed;
        // Inside a physics step deltaTime reads as the fixed step, whatever the length of the
        // frame.
        EXPECT_FLOAT_EQ(self.time().deltaTime, self.time().fixedDeltaTime);
      }
      if (cb == "Update") {
        delta = self.time().deltaTime;
        EXPECT_FLOAT_EQ(self.time().unscaledDeltaTime, static_cast<float>(k.dt));
      }
    };
    c.frames(1);
    // The steps are the whole 0.02 s pieces that fit in the scaled frame. The hitch of 1 s is cut
    // to 1/3 s, which holds 16 of them with some time left over.
    EXPECT_EQ(fixed, k.fixedSteps);
    EXPECT_NEAR(delta, k.delta, 1e-6);
    EXPECT_NEAR(c.world().time().time, k.delta, 1e-6);
    // Unscaled time takes neither the scale nor the limit on long frames, so the hitch still
    // counts as a full second here.
    EXPECT_NEAR(c.world().time().unscaledTime, k.dt, 1e-9);
  }
}

TEST_F(FrameTest, ActivationMidFrameSetsUpAtOnceAndStartsBeforeTheNextUpdate) {
  ctx.adopt(R"({"objects": [
    {"name": "A", "components": [{"kind": "Probe", "label": "A"}]},
    {"name": "B", "active": false, "components": [{"kind": "Probe", "label": "B"}]}]})");
  ctx.frames(1);
  ctx.component<Probe>("A").hook = [this](Probe&, const std::string& cb) {
    // The activeSelf check makes the hook act once; it runs again in the second frame.
    if (cb != "Update" || ctx.object("B").activeSelf()) return;
    ctx.object("B").SetActive(true);
    journal().push_back("A.activated");
  };
  journal().clear();
  ctx.frames(2);
  const auto j = seen({"Awake", "OnEnable", "Update", "activated"});
  ASSERT_GE(j.size(), 4u);
  // B's set-up lines stand between A.Update and A.activated, so SetActive runs Awake and OnEnable
  // before it returns.
  EXPECT_EQ((Lines{j[0], j[1], j[2], j[3]}), (Lines{"A.Update", "B.Awake", "B.OnEnable", "A.activated"}));
  // A missing line has index -1, so B.Update must be known to exist before the order is compared.
  // A missing B.Start would pass the comparisons and is caught by the count at the end. Whether B
  // gets its first Update in this frame or the next is left open.
  ASSERT_GE(journalIndex("B.Update"), 0);
  EXPECT_LT(journalIndex("B.Start"), journalIndex("B.Update"));
  EXPECT_LT(journalIndex("B.Start"), journalIndex("B.LateUpdate"));
  EXPECT_EQ(seen({"Awake"}).size(), 1u);
  EXPECT_EQ(seen({"Start"}).size(), 1u);
}

TEST_F(FrameTest, DeactivationDisablesTheSubtreeAndReactivationDoesNotSetUpAgain) {
  ctx.adopt(R"({"objects": [
    {"name": "Bus", "components": [{"kind": "Probe", "label": "Bus"}],
     "children": [{"name": "Door", "components": [{"kind": "Probe", "label": "Door"}]}]}]})");
  ctx.frames(1);
  journal().clear();
  ctx.object("Bus").SetActive(false);
  // The parent is disabled before its child, both within the call to SetActive.
  EXPECT_EQ(journal(), (Lines{"Bus.OnDisable", "Door.OnDisable"}));
  ctx.frames(2);
  EXPECT_EQ(journal().size(), 2u) << "an inactive object's components got a frame step";

  // A child switched on under an inactive parent stays out of the frame.
  ctx.object("Bus/Door").SetActive(false);
  // The flag of the child is on again, but its parent is off, so it is still not active in the
  // hierarchy and must get no callback now. It does come on with the parent below.
  ctx.object("Bus/Door").SetActive(true);
  EXPECT_EQ(journal().size(), 2u);

  journal().clear();
  ctx.object("Bus").SetActive(true);
  ctx.frames(1);
  // Only OnEnable is repeated. Awake and Start belong to the first activation and must not run a
  // second time.
  EXPECT_EQ(seen({"Awake", "OnEnable", "Start", "Update"}),
            (Lines{"Bus.OnEnable", "Door.OnEnable", "Bus.Update", "Door.Update"}));
}

TEST_F(FrameTest, DestroyingTakesEffectAtTheEndOfTheFrame) {
  ctx.adopt(R"({"objects": [
    {"name": "A", "components": [{"kind": "Probe", "label": "A"}],
     "children": [{"name": "Kid", "components": [{"kind": "Probe", "label": "Kid"}]}]},
    {"name": "B", "components": [{"kind": "Probe", "label": "B"}, {"kind": "Probe", "label": "B2"}]},
    {"name": "Never", "active": false, "components": [{"kind": "Probe", "label": "Never"}]}]})");
  ctx.frames(1);
  engine::ObjectRef a = ctx.object("A");
  // One Update asks for three kinds of removal: the object that is running the callback, with its
  // child; a single component of another object; and an object that was never active.
  ctx.component<Probe>("A").hook = [this](Probe& self, const std::string& cb) {
    if (cb != "Update") return;
    self.Destroy(self.gameObject());
    ctx.world().Destroy(*ctx.object("B").components()[1]);
    self.Destroy(ctx.object("Never"));
    EXPECT_NE(ctx.world().find("A"), nullptr) << "gone before the end of the frame";
  };
  journal().clear();
  ctx.frames(1);
  // The frame's last steps, then the teardown: each component's OnDisable before its OnDestroy.
  Lines tail(journal().end() - 6, journal().end());
  std::sort(tail.begin(), tail.end());
  EXPECT_EQ(tail,
            (Lines{"A.OnDestroy", "A.OnDisable", "B2.OnDestroy", "B2.OnDisable", "Kid.OnDestroy", "Kid.OnDisable"}));
  for (const char* who : {"A", "Kid", "B2"})
    EXPECT_LT(journalIndex(std::string(who) + ".OnDisable"), journalIndex(std::string(who) + ".OnDestroy")) << who;
  EXPECT_GT(journalIndex("A.OnDisable"), journalIndex("B.OnGUI")) << "torn down before the frame's last step";
  EXPECT_EQ(journalIndex("Never.OnDestroy"), -1) << "a never-awoken component has nothing to tear down";
  // A reference to a destroyed object turns invalid and can be asked about it, where a plain
  // pointer would dangle.
  EXPECT_FALSE(a.valid());
  EXPECT_EQ(ctx.world().findPath("A/Kid"), nullptr);
  // B itself lives on with its first component, which must still be updated in the next frame.
  ASSERT_EQ(ctx.object("B").components().size(), 1u);

  journal().clear();
  ctx.frames(1);
  EXPECT_EQ(seen({"Update"}), (Lines{"B.Update"}));
}

// ---------------------------------------------------------------- failure isolation

TEST_F(FrameTest, AFailingCallbackIsReportedWithWhereAndWhyAndTheNextComponentStillRuns) {
  const char* callbacks[] = {"Awake",  "OnEnable",   "OnSceneLoaded", "Start",     "FixedUpdate",
                             "Update", "LateUpdate", "OnGUI",         "OnDisable", "OnDestroy"};
  for (const char* cb : callbacks) {
    SCOPED_TRACE(cb);
    journal().clear();
    // A frame of 0.02 s holds one physics step, so a single frame is enough to reach FixedUpdate
    // too.
    SceneContext c(0.02);
    ASSERT_TRUE(c.loadScene("Depot", std::string(R"({"objects": [{"name": "Yard", "children": [
        {"name": "Bad", "components": [{"kind": "Probe", "label": "Bad", "failIn": ")") +
                                         cb + R"("}]},
        {"name": "Good", "components": [{"kind": "Probe", "label": "Good"}]}]}]})"));
    // Destruction waits for the end of the frame, so asking for it now lets the one frame below
    // pass through all the callbacks from Start to OnDestroy.
    c.world().Destroy(c.object("Yard"));
    c.frames(1);
    const std::string line =
        std::string("scene Depot, object Yard/Bad, component Probe, callback ") + cb + ": Bad failed on purpose";
    const auto errs = c.errors();
    ASSERT_FALSE(errs.empty());
    // The number of reports is left open, but each must name the same place and cause, and the
    // world's failure count must agree with them.
    for (const auto& e : errs) EXPECT_EQ(e, line);
    EXPECT_EQ(c.world().failures(), errs.size());
    // "Good" is the sibling after "Bad", so it would miss its turn if the failure stopped the walk
    // over the components.
    EXPECT_GE(journalIndex(std::string("Good.") + cb), 0) << "the next component missed its " << cb;
    EXPECT_GE(journalIndex("Good.OnDestroy"), 0);
  }
}

TEST_F(FrameTest, ReferenceAndIndexFailuresAreContainedLikeAnyOther) {
  ctx.adopt(R"({"objects": [{"name": "Bus", "components": [{"kind": "Probe", "label": "P"}]},
                            {"name": "Gone"}]})");
  // The reference is taken while the object is alive, and the frame after Destroy completes the
  // removal. This gives a reference that was once set, unlike the empty one in the first case.
  engine::ObjectRef gone = ctx.object("Gone");
  ctx.world().Destroy(ctx.object("Gone"));
  ctx.frames(1);
  struct Case {
    std::function<void()> fail;
    const char* cause;
  };
  const Case cases[] = {
      {[] { (void)engine::ObjectRef()->name; }, "reference is not set"},
      {[&gone] { (void)gone->name; }, "referenced object was destroyed"},
      {[] {
         // Three elements have the indices 0 to 2, so 3 is the first one out of range.
         std::vector<int> stops(3);
         (void)engine::at(stops, 3, "stops");
       },
       "stops[3] is out of range (size 3)"},
      {[] { throw 42; }, "unknown failure"},
  };
  for (const Case& k : cases) {
    // The log and the journal are emptied for each case, so exactly one error must come from this
    // frame.
    ctx.clearLog();
    journal().clear();
    ctx.component<Probe>("Bus").hook = [&k](Probe&, const std::string& cb) {
      if (cb == "Update") k.fail();
    };
    ctx.frames(1);
    const auto errs = ctx.errors();
    ASSERT_EQ(errs.size(), 1u) << k.cause;
    // The text is searched for and not compared whole, since the report begins with the scene's
    // part.
    EXPECT_NE(errs[0].find(std::string("object Bus, component Probe, callback Update: ") + k.cause), std::string::npos)
        << errs[0];
    // This is the failing component's own later callback, so one failure neither ends the frame
    // nor switches the component off.
    EXPECT_GE(journalIndex("P.LateUpdate"), 0) << "the frame stopped at the failure";
  }
}

}  // namespace
}  // namespace enginetest
