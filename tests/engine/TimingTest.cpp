// Delayed calls and timed routines. The game's dialogs, ads and mission timers all wait on
// these, and pausing sets the time scale to 0: what must freeze and what must go on differ.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/TestKinds.h"

namespace enginetest {
namespace {
using Lines = std::vector<std::string>;

// An eighth of a second adds up exactly, so "due at 0.5" means the fourth frame, not the fifth.
class TimingTest : public EngineTest {
 protected:
  TimingTest() {
    ctx.dt = 0.125;
    ctx.adopt(R"({"objects": [
      {"name": "A", "components": [{"kind": "Probe", "label": "A"}]},
      {"name": "B", "components": [{"kind": "Probe", "label": "B"}]},
      {"name": "C", "components": [{"kind": "Probe", "label": "C"}]}]})");
    ctx.frames(1);
    journal().clear();
  }
  Probe& a() { return ctx.component<Probe>("A"); }
  Probe& b() { return ctx.component<Probe>("B"); }
  Probe& c() { return ctx.component<Probe>("C"); }
  // Pings of A after each of `n` frames.
  std::vector<int> pingsPerFrame(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
      ctx.frames(1);
      out.push_back(a().pings);
    }
    return out;
  }
};

TEST_F(TimingTest, AOneShotCallFiresOnceWhenDue) {
  a().Invoke("Ping", 0.5f);
  EXPECT_TRUE(a().IsInvoking("Ping"));
  EXPECT_EQ(pingsPerFrame(8), (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1}));
  EXPECT_FALSE(a().IsInvoking("Ping"));
  EXPECT_EQ(ctx.world().pendingInvokes(), 0u);
}

TEST_F(TimingTest, ARepeatingCallFiresAtItsRateUntilCancelled) {
  a().InvokeRepeating("Ping", 0.25f, 0.5f);
  EXPECT_EQ(pingsPerFrame(10), (std::vector<int>{0, 1, 1, 1, 1, 2, 2, 2, 2, 3}));
  EXPECT_TRUE(a().IsInvoking("Ping"));
  a().CancelInvoke("Ping");
  EXPECT_FALSE(a().IsInvoking("Ping"));
  EXPECT_EQ(pingsPerFrame(8).back(), 3);
}

TEST_F(TimingTest, CallsFollowScaledTime) {
  struct Case {
    float scale;
    std::vector<int> pings;
    const char* why;
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0, 0}, "a paused game freezes them"},
      {2, {0, 1, 1, 1, 1, 1, 1, 1}, "twice as fast, due after half the frames"},
      {0.5f, {0, 0, 0, 0, 0, 0, 0, 1}, "half as fast"},
  };
  for (const Case& k : cases) {
    a().pings = 0;
    ctx.setTimeScale(k.scale);
    a().Invoke("Ping", 0.5f);
    EXPECT_EQ(pingsPerFrame(8), k.pings) << k.why;
    a().CancelInvoke();
  }
}

TEST_F(TimingTest, CallsDueInOneFrameFireInDueOrderThenInTheOrderMade) {
  a().Invoke("Ping", 0.5f);
  b().Invoke("Ping", 0.25f);
  c().Invoke("Ping", 0.25f);
  c().Invoke("SetName", 0.125f);  // needs an argument: reported, and the others still fire
  ctx.frames(4);
  EXPECT_EQ(seen({"Ping"}), (Lines{"B.Ping", "C.Ping", "A.Ping"}));
  ASSERT_EQ(ctx.errors().size(), 1u);
  EXPECT_NE(ctx.errors()[0].find("SetName"), std::string::npos) << ctx.errors()[0];
}

TEST_F(TimingTest, DestroyingAComponentCancelsItsCalls) {
  a().InvokeRepeating("Ping", 0.25f, 0.125f);
  b().Invoke("Ping", 0.25f);
  ctx.world().Destroy(a());
  ctx.frames(4);
  EXPECT_EQ(seen({"Ping"}), (Lines{"B.Ping"}));
  EXPECT_EQ(ctx.world().pendingInvokes(), 0u);
}

TEST_F(TimingTest, ACallCanCancelOrRescheduleItselfFromInside) {
  // A repeating call that stops itself on its second run.
  a().hook = [](Probe& self, const std::string& cb) {
    if (cb == "Ping" && self.pings == 2) self.CancelInvoke("Ping");
  };
  a().InvokeRepeating("Ping", 0.125f, 0.125f);
  EXPECT_EQ(pingsPerFrame(5), (std::vector<int>{1, 2, 2, 2, 2}));
  EXPECT_FALSE(a().IsInvoking("Ping"));

  // A call that schedules itself again with no delay runs once a frame, not forever in one.
  a().pings = 0;
  int inThisFrame = 0;
  a().hook = [&inThisFrame](Probe& self, const std::string& cb) {
    if (cb == "Update") inThisFrame = 0;
    if (cb != "Ping") return;
    if (++inThisFrame < 50) self.Invoke("Ping", 0);
  };
  a().Invoke("Ping", 0);
  EXPECT_EQ(pingsPerFrame(3), (std::vector<int>{1, 2, 3}));
}

TEST_F(TimingTest, AnUnknownOperationIsAnErrorLineNotACrash) {
  a().Invoke("PleaseWaitImageCal", 1);
  a().InvokeRepeating("", 0, 1);
  EXPECT_EQ(ctx.world().pendingInvokes(), 0u);
  ASSERT_EQ(ctx.errors().size(), 2u);
  EXPECT_NE(ctx.errors()[0].find("Probe on A has no operation \"PleaseWaitImageCal\""), std::string::npos)
      << ctx.errors()[0];
  EXPECT_FALSE(a().IsInvoking("PleaseWaitImageCal"));
  ctx.frames(10);
  EXPECT_EQ(ctx.errors().size(), 2u);
}

// ---------------------------------------------------------------- timed routines

engine::Routine Wait(std::string label, float seconds, bool realTime) {
  journal().push_back(label + ".begin");
  if (realTime)
    co_await engine::WaitForSecondsRealtime{seconds};
  else
    co_await engine::WaitForSeconds{seconds};
  journal().push_back(label + ".end");
}

engine::Routine CountFrames(int* frames) {
  for (;;) {
    co_await engine::NextFrame{};
    ++*frames;
  }
}

engine::Routine FailAfter(float seconds) {
  co_await engine::WaitForSeconds{seconds};
  throw engine::MissingReference("missing PleaseWait");
}

// Each of these starts a second routine from inside its first leg.
engine::Routine Spawner(engine::Component* owner, int depth, int* done) {
  if (depth > 0) owner->StartCoroutine(Spawner(owner, depth - 1, done));
  co_await engine::NextFrame{};
  ++*done;
}

TEST_F(TimingTest, RoutineWaitsFollowTheirClock) {
  struct Case {
    float scale;
    bool realTime;
    int framesToEnd;  // 0: it does not end within 8 frames
    const char* why;
  };
  const Case cases[] = {
      {1, false, 4, "scaled half a second"},
      {2, false, 2, "scaled, at double speed"},
      {0, false, 0, "scaled waits freeze at time scale 0"},
      {0, true, 4, "real-time waits go on at time scale 0"},
      {4, true, 4, "real-time waits ignore the scale"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    journal().clear();
    ctx.setTimeScale(k.scale);
    a().StartCoroutine(Wait("A", 0.5f, k.realTime));
    EXPECT_EQ(journal(), (Lines{"A.begin"})) << "the first leg runs at once";
    int ended = 0;
    for (int f = 1; f <= 8 && ended == 0; ++f) {
      ctx.frames(1);
      if (journalIndex("A.end") >= 0) ended = f;
    }
    EXPECT_EQ(ended, k.framesToEnd);
    a().StopAllCoroutines();
    ctx.frames(1);
  }
}

TEST_F(TimingTest, AOneFrameWaitResumesOnceEachFrame) {
  int frames = 0;
  a().hook = [&frames](Probe& self, const std::string& cb) {
    if (cb == "Update" && frames == 0 && self.world().runningRoutines() == 0) self.StartCoroutine(CountFrames(&frames));
  };
  ctx.frames(1);
  EXPECT_EQ(frames, 0) << "started in Update, it waits for the next frame";
  ctx.setTimeScale(0);
  ctx.frames(5);
  EXPECT_EQ(frames, 5);
}

TEST_F(TimingTest, DeactivatingTheObjectStopsItsRoutinesForGood) {
  a().StartCoroutine(Wait("A", 0.25f, false));
  b().StartCoroutine(Wait("B", 0.25f, false));
  ctx.object("A").SetActive(false);
  EXPECT_EQ(ctx.world().runningRoutines(), 1u);
  ctx.object("A").SetActive(true);
  ctx.frames(4);
  EXPECT_EQ(seen({"end"}), (Lines{"B.end"}));

  // Nor can one start on an inactive object; that is a line in the log.
  ctx.object("A").SetActive(false);
  a().StartCoroutine(Wait("A2", 0, false));
  EXPECT_EQ(journalIndex("A2.begin"), -1);
  EXPECT_EQ(ctx.errors().size(), 1u);

  // Destroying the component ends them too.
  c().StartCoroutine(Wait("C", 0.25f, false));
  ctx.world().Destroy(c());
  ctx.frames(4);
  EXPECT_EQ(journalIndex("C.end"), -1);
  EXPECT_EQ(ctx.world().runningRoutines(), 0u);
}

TEST_F(TimingTest, AFailingRoutineIsReportedAndTheOthersGoOn) {
  a().StartCoroutine(FailAfter(0.25f));
  b().StartCoroutine(Wait("B", 0.5f, false));
  ctx.frames(4);
  ASSERT_EQ(ctx.errors().size(), 1u);
  EXPECT_EQ(ctx.errors()[0], "scene (none), object A, component Probe, callback routine: missing PleaseWait");
  EXPECT_GE(journalIndex("B.end"), 0);
  EXPECT_EQ(ctx.world().runningRoutines(), 0u);
}

TEST_F(TimingTest, RoutinesStartedFromRoutinesAllRun) {
  int done = 0;
  a().StartCoroutine(Spawner(&a(), 40, &done));  // grows the routine list while it resumes
  EXPECT_EQ(ctx.world().runningRoutines(), 41u);
  ctx.frames(2);
  EXPECT_EQ(done, 41);
  EXPECT_EQ(ctx.world().runningRoutines(), 0u);
}

}  // namespace
}  // namespace enginetest
