// Traffic stops, wandering traffic, hurdles and the countdown on small scenes of their own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/UI.h"
#include "engine/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameKinds.h"
#include "game/missions/HurdleDetectionEnemies.h"
#include "game/missions/StartingTime.h"
#include "game/missions/TargetTraffic.h"
#include "game/missions/TrafficStop.h"
#include "game/vehicle/SpeedMeter.h"
#include "tests/engine/SceneContextFixture.h"

namespace {

class TrafficTest : public ::testing::Test {
 protected:
  // The scenes below name their components by kind strings such as "Rigidbody", so the kinds are
  // registered here, ahead of a test's call to load. The physics and navigation worlds also go in
  // before there are objects to use them.
  void SetUp() override {
    game::registerAllKinds();
    ctx.world().own(engine::PhysicsWorld::attach(ctx.world()));
    ctx.world().own(engine::NavWorld::attach(ctx.world()));
  }
  // Takes a comma-separated list of objects and supplies the brackets around it. A failed ASSERT
  // leaves this helper alone, not the test that called it, so the test body still runs on.
  void load(const std::string& objects) {
    ASSERT_FALSE(ctx.adopt(R"({"objects": [)" + objects + "]}").empty()) << ctx.error();
  }
  template <class T>
  T& get(const std::string& path) {
    return ctx.component<T>(path);
  }
  // Steps of 0.02 s make 50 frames a second; the countdown test counts its seconds by that.
  enginetest::SceneContext ctx{0.02};
};

// A car with a hurdle feeler in front; a hurdle to touch it with.
const char* kOpponent = R"(
  {"name": "Opponent", "components": [{"kind": "Rigidbody", "isKinematic": true}, {"kind": "NavMeshAgent", "speed": 8}],
   "children": [{"name": "Feeler", "components": [{"kind": "BoxCollider", "isTrigger": true},
                                                 {"kind": "HurdleDetectionEnemies"}]}]},
  {"name": "Cart", "tag": "Hurdle", "position": [50, 0, 0], "components": [{"kind": "BoxCollider", "isTrigger": true}]},
  {"name": "Cone", "tag": "Untagged", "position": [60, 0, 0], "components": [{"kind": "BoxCollider", "isTrigger": true}]})";

TEST_F(TrafficTest, AnOpponentLeavingAHurdleRacesOnAtTwentyFiveToTwentyNine) {
  load(kOpponent);
  ctx.frames(1);
  auto& feeler = get<game::HurdleDetectionEnemies>("Opponent/Feeler");
  auto& agent = get<engine::NavMeshAgent>("Opponent");
  auto& body = get<engine::Rigidbody>("Opponent");
  auto& cart = get<engine::Collider>("Cart");
  std::map<int, int> seen;
  // The speed after a hurdle varies from one exit to the next, so many rounds are run to see the
  // whole set of values. Each round also checks that entering undoes what the last exit set.
  for (int i = 0; i < 500; ++i) {
    feeler.OnTriggerEnter(cart);
    ASSERT_TRUE(agent.isStopped);
    ASSERT_EQ(agent.speed, 0);
    ASSERT_EQ(body.drag, 100);
    feeler.OnTriggerExit(cart);
    ASSERT_FALSE(agent.isStopped);
    ASSERT_EQ(body.drag, 0);
    // The cast drops any fraction, so the map is keyed by whole speeds.
    ++seen[static_cast<int>(agent.speed)];
  }
  // A map keeps its keys in order. Five different whole numbers with 25 as the lowest and 29 as
  // the highest leave no value between them unseen.
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.begin()->first, 25);
  EXPECT_EQ(seen.rbegin()->first, 29);
  // Anything not tagged "Hurdle" is no reason to stop.
  feeler.OnTriggerEnter(get<engine::Collider>("Cone"));
  EXPECT_FALSE(agent.isStopped);
}

TEST_F(TrafficTest, ACarWithNoDestinationsWarnsOnceAndStands) {
  load(R"({"name": "Car", "components": [{"kind": "NavMeshAgent"}, {"kind": "TargetTraffic"}]})");
  ctx.frames(30);
  EXPECT_EQ(ctx.object("Car").transform().position(), engine::Vec3(0));
  int warnings = 0;
  // The comparison adds 1 for a matching log line and 0 otherwise. Thirty frames have run by now,
  // so a warning repeated on each frame would show up in the count.
  for (const auto& l : ctx.log()) warnings += l.text.find("has no destinations") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(ctx.errors().empty());
}

// Two stoppable cars, each with its wheels and its path to show; the stop button.
std::string stoppable(const std::string& name, float x) {
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + R"(, 0, 0],
   "components": [{"kind": "Rigidbody", "isKinematic": true}, {"kind": "BoxCollider", "isTrigger": true, "size": [6, 3, 10]},
     {"kind": "TrafficStop", "stopcarButton": "StopButton", "stopcarbuttonimage": "StopButton:Image",
      "parkingpath": ")" +
         name + R"(/parking pathParent/Path", "car": ")" + name + R"("},
     {"kind": "wheelrotation", "wheelFR": ")" +
         name + R"(/W", "wheelFL": ")" + name + R"(/W",
      "wheelRR": ")" +
         name + R"(/W", "wheelRL": ")" + name + R"(/W"}],
   "children": [{"name": "W"}, {"name": "parking pathParent", "children": [{"name": "Path", "active": false}]}]})";
}

// The "sitcar" tag and the collider sit on the child "body", while the Rigidbody is on the parent
// that the test moves.
const char* kBusAndButton = R"(
  {"name": "Bus", "components": [{"kind": "Rigidbody", "isKinematic": true}],
   "children": [{"name": "body", "tag": "sitcar", "components": [{"kind": "BoxCollider", "size": [2.5, 2, 12]}]}]},
  {"name": "StopButton", "active": false, "components": [{"kind": "RectTransform"}, {"kind": "Image"}]})";

TEST_F(TrafficTest, TheLastCarPulledUpAtIsTheOneStoppedAndAGoneCarStopsNothing) {
  load(std::string(kBusAndButton) + "," + stoppable("First", 20) + "," + stoppable("Second", 40));
  ctx.frames(2);
  auto& first = get<game::TrafficStop>("First");
  struct Step {
    const char* what;
    float busX;
    bool button, firstSpins, secondSpins;
  };
  // The steps run in order on one scene, each starting from what the last one left. At x = 30 the
  // bus is 10 from both cars, while the half widths of a trigger (3) and the body (1.25) reach
  // 4.25 together, so it touches neither.
  const Step steps[] = {
      {"pull up at the first", 20, true, false, true},
      {"drive on between them", 30, false, true, true},
      {"pull up at the second", 40, true, true, false},
  };
  for (const Step& s : steps) {
    // The bus is set down at its new place rather than driven there; the frames that follow give
    // the triggers time to report the enter and the exit.
    ctx.object("Bus").transform().setPosition({s.busX, 0, 0});
    ctx.frames(2);
    SCOPED_TRACE(s.what);
    EXPECT_EQ(ctx.object("StopButton").activeSelf(), s.button);
    EXPECT_EQ(get<game::wheelrotation>("First").enabled(), s.firstSpins);
    EXPECT_EQ(get<game::wheelrotation>("Second").enabled(), s.secondSpins);
  }
  // TrafficCar is static, shared by the two cars' components. That is why the first car's handler
  // below acts on the second car.
  EXPECT_EQ(game::TrafficStop::TrafficCar.get(), &ctx.object("Second"));
  // The first car's button handler opens the path of the car last pulled up at.
  first.StopCarClicked();
  EXPECT_TRUE(ctx.object("Second/parking pathParent/Path").activeSelf());
  EXPECT_FALSE(ctx.object("First/parking pathParent/Path").activeSelf());
  EXPECT_FALSE(ctx.object("StopButton").activeSelf());
  EXPECT_FALSE(get<engine::Image>("StopButton").enabled());
  // Driving away hides the path again and gives the button its image back.
  ctx.object("Bus").transform().setPosition({80, 0, 0});
  ctx.frames(2);
  EXPECT_FALSE(ctx.object("Second/parking pathParent/Path").activeSelf());
  EXPECT_TRUE(get<engine::Image>("StopButton").enabled());

  ctx.world().Destroy(ctx.object("Second"));
  ctx.frames(1);
  EXPECT_FALSE(game::TrafficStop::TrafficCar);
  // The button is shown by hand so that a handler which still acted would be caught hiding it.
  ctx.object("StopButton").SetActive(true);
  first.StopCarClicked();
  EXPECT_TRUE(ctx.object("StopButton").activeSelf());  // nothing happened
  EXPECT_TRUE(ctx.errors().empty());
}

TEST_F(TrafficTest, CountdownShowsEachNumberForASecondAndNeverABlank) {
  load(R"({"name": "Racing Controls"},
          {"name": "Count", "active": false, "components": [{"kind": "RectTransform"}, {"kind": "Text", "text": "3"}]},
          {"name": "Starter", "components": [{"kind": "StartingTime", "text": "Count:Text"}]})");
  // Only changes are stored, and `last` starts as "(hidden)", so the hidden state before the count
  // begins adds no entry.
  std::vector<std::pair<double, std::string>> shown;  // each change of what the player sees
  std::string last = "(hidden)";
  double controlsAt = -1;
  for (int i = 0; i < 7 * 50; ++i) {
    ctx.frames(1);
    const engine::SceneObject& count = ctx.object("Count");
    const std::string now = count.activeSelf() ? get<engine::Text>("Count").text : "(hidden)";
    if (now != last) shown.emplace_back(ctx.world().time().time, now);
    last = now;
    if (controlsAt < 0 && ctx.object("Racing Controls").activeSelf()) controlsAt = ctx.world().time().time;
  }
  const std::vector<std::string> texts = {"3", "2", "1", "GO", "(hidden)"};
  // This has to be an ASSERT: the loop below indexes `shown` by the expected entries and would run
  // past its end if there were fewer.
  ASSERT_EQ(shown.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(shown[i].second, texts[i]);
    // "3" is due at 1 s, "2" at 2 s and so on to "(hidden)" at 5 s. The tolerance of 0.03 s is one
    // and a half frames.
    EXPECT_NEAR(shown[i].first, 1.0 + static_cast<double>(i), 0.03);
  }
  // The object is loaded active, so a time near 5 also proves that it was switched off by the
  // first frame sampled.
  EXPECT_NEAR(controlsAt, 5.0, 0.03);
}

}  // namespace
