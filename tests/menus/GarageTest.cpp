#include <cmath>
#include <iostream>

#include "app/Scenario.h"
#include "engine/UI.h"
#include "game/menus/BusSelectionScriptNew.h"
#include "tests/menus/MenuFixture.h"

namespace {

using game::BusSelectionScriptNew;

class Garage : public MenuFixture {
 protected:
  BusSelectionScriptNew& garage() { return only<BusSelectionScriptNew>(); }
  std::string text(const std::string& path) { return world.findPath(path)->GetComponent<engine::Text>()->text; }
  int currentBus() {
    // The number is looked up by name through the scenario runner, so the test needs no accessor
    // on the component.
    return app::ScenarioRunner(world, std::cout).value("*:BusSelectionScriptNew.currentBus").get<int>();
  }
  engine::Vec3 camera() { return world.findPath("Main Camera")->transform().localPosition; }
};

TEST_F(Garage, BrowsingStaysWithinTheFourBusesAndShowsEachOnesState) {
  store().SetInt("Bus3Status", 1);
  load("BusSelection");
  frames();
  EXPECT_EQ(currentBus(), 1);
  EXPECT_FALSE(active("Canvas/Left"));
  EXPECT_TRUE(active("Canvas/Right"));
  EXPECT_TRUE(active("Canvas/BusInfo5"));
  EXPECT_EQ(text("Canvas/CashPanel/Amount"), " 0");

  struct Step {
    int bus;
    bool locked;
    const char* price;
  } steps[] = {
      {2, true, "1000XP"},
      {3, false, ""},  // already owned
      {4, true, "5000XP"},
  };
  for (const Step& s : steps) {
    press("Canvas/Right");
    EXPECT_EQ(currentBus(), s.bus);
    // The panels of buses 1 to 4 are named BusInfo5 to BusInfo8. For bus 2 this expects BusInfo6
    // to be shown and BusInfo5, the panel just left, to be hidden.
    EXPECT_TRUE(active("Canvas/BusInfo" + std::to_string(s.bus + 4)));
    EXPECT_FALSE(active("Canvas/BusInfo" + std::to_string(s.bus + 3)));
    EXPECT_EQ(active("Canvas/Locked"), s.locked) << s.bus;
    EXPECT_EQ(active("Canvas/Buy"), s.locked) << s.bus;
    EXPECT_EQ(text("Canvas/Price"), s.price);
  }
  EXPECT_FALSE(active("Canvas/Right"));
  // A press that still reaches the hidden arrow must not leave the row.
  garage().RightButtonClicked();
  frames(3);
  EXPECT_EQ(currentBus(), 4);
  EXPECT_EQ(world.failures(), 0u);
  // Three presses lead from bus 4 back to bus 1, and the direct call after them must stay there.
  // Bus 1 counts as owned although no status was stored for it.
  for (int i = 0; i < 3; ++i) press("Canvas/Left");
  garage().LeftButtonClicked();
  EXPECT_EQ(currentBus(), 1);
  EXPECT_FALSE(active("Canvas/Locked"));
  EXPECT_EQ(text("Canvas/Price"), "");
}

TEST_F(Garage, CameraGlidesToTheBusOnShowWithoutOvershooting) {
  load("BusSelection");
  const float height = camera().y;
  press("Canvas/Right");
  press("Canvas/Right");
  // This is the spot for bus 3, reached by the two presses above. Distance is measured in x and z
  // only, since the height must not change at all.
  const float targetX = -102.14f, targetZ = 548.46f;
  float last = std::hypot(camera().x - targetX, camera().z - targetZ);
  for (int i = 0; i < 120; ++i) {
    frames();
    const float d = std::hypot(camera().x - targetX, camera().z - targetZ);
    // The distance may never grow from one frame to the next. The small allowance covers float
    // rounding once the camera has practically arrived.
    ASSERT_LE(d, last + 1e-4f) << "frame " << i;
    // The camera comes from the side of smaller x, so an x beyond the target means it went too
    // far.
    ASSERT_LE(camera().x, targetX + 1e-3f) << "overshot at frame " << i;
    last = d;
  }
  EXPECT_LT(last, 0.01f);
  EXPECT_FLOAT_EQ(camera().y, height);

  // A garage whose scene names too few spots keeps the standard ones rather than failing
  // every frame.
  garage().myval = {1.0f, 2.0f};
  // The scene has already run Start(), so it is called again to have the shortened list examined.
  garage().Start();
  frames();
  EXPECT_EQ(garage().myval, BusSelectionScriptNew::kCameraZ);
  EXPECT_TRUE(logged("camera spots"));
  EXPECT_EQ(world.failures(), 0u);
}

TEST_F(Garage, BuyingNeedsTheFullPrice) {
  struct Case {
    int cash;
    bool buys;
  } cases[] = {
      {1000, true},  // exactly the price is enough
      {999, false},  // one short
      {7000, true},
  };
  for (const Case& c : cases) {
    // Without this the bus bought in the first row would still be owned in the next ones, and
    // there would be nothing left to buy.
    store().DeleteAll();
    store().SetInt("UserCash", c.cash);
    load("BusSelection");
    press("Canvas/Right");
    press("Canvas/Buy");
    EXPECT_EQ(active("Canvas/BuyDialog"), c.buys) << c.cash;
    EXPECT_EQ(active("Canvas/NotEnoughCashDialog"), !c.buys) << c.cash;
    // While either dialog is open the buy button and the left arrow are gone, so the player cannot
    // browse away from the bus in question.
    EXPECT_FALSE(active("Canvas/Buy"));
    EXPECT_FALSE(active("Canvas/Left"));
    if (!c.buys) {
      press("Canvas/NotEnoughCashDialog/Panel/Ok");
      EXPECT_TRUE(active("Canvas/Buy"));
      EXPECT_TRUE(active("Canvas/Locked"));
      EXPECT_EQ(store().GetInt("UserCash"), c.cash);
      // A refused purchase writes nothing, not even a status of 0.
      EXPECT_FALSE(store().HasKey("Bus2Status"));
      continue;
    }
    press("Canvas/BuyDialog/Panel/Yes");
    EXPECT_EQ(store().GetInt("Bus2Status"), 1);
    EXPECT_EQ(store().GetInt("UserCash"), c.cash - 1000);
    // After a purchase the amount is written without the leading space it has on loading: 1000
    // less 1000 shows "0", where a fresh screen shows " 0".
    EXPECT_EQ(text("Canvas/CashPanel/Amount"), std::to_string(c.cash - 1000));
    EXPECT_FALSE(active("Canvas/Locked"));
    EXPECT_FALSE(active("Canvas/Buy"));
    EXPECT_EQ(text("Canvas/Price"), "");
  }
}

TEST_F(Garage, AStatusOtherThanZeroOrOneLeavesTheDisplayAndCannotBeSelected) {
  // A status of 2 is neither locked nor owned. Moving on from bus 2 therefore changes neither the
  // lock nor the price, and both still show bus 2's state.
  store().SetInt("Bus3Status", 2);
  store().SetInt("UserCash", 100);
  load("BusSelection");
  press("Canvas/Right");
  press("Canvas/Right");
  EXPECT_TRUE(active("Canvas/Locked"));
  EXPECT_EQ(text("Canvas/Price"), "1000XP") << "bus 2's display stays";
  // Selecting needs an owned bus, so this status is turned away with the cash dialog and no choice
  // is stored.
  press("Canvas/Select");
  EXPECT_TRUE(active("Canvas/NotEnoughCashDialog"));
  EXPECT_FALSE(store().HasKey("SelectedBus"));
  EXPECT_FALSE(active("Canvas/Loading"));
}

TEST_F(Garage, UnlockingEverythingShowsAtOnceCheatingAfterTheNextBrowse) {
  load("BusSelection");
  press("Canvas/Right");
  ASSERT_TRUE(active("Canvas/Locked"));
  // Cheat() only writes the statuses and does not redraw, so the lock stays until the next arrow
  // press reads them.
  garage().Cheat();
  EXPECT_TRUE(active("Canvas/Locked"));
  for (int bus = 1; bus <= 5; ++bus) EXPECT_EQ(store().GetInt("Bus" + std::to_string(bus) + "Status"), 1);
  press("Canvas/Right");
  EXPECT_FALSE(active("Canvas/Locked"));

  // The statuses written by Cheat() have to go first, or bus 2 would be open before the button is
  // pressed.
  store().DeleteAll();
  load("BusSelection");
  press("Canvas/Right");
  // Unlike Cheat(), this redraws at once and leaves bus 1 without a status key. It costs nothing.
  press("Canvas/UnlockAll");
  EXPECT_FALSE(active("Canvas/Locked"));
  EXPECT_EQ(text("Canvas/Price"), "");
  EXPECT_FALSE(active("Canvas/UnlockAll"));
  EXPECT_EQ(store().GetInt("Bus5Status"), 1);
  EXPECT_FALSE(store().HasKey("Bus1Status"));
  EXPECT_EQ(store().GetInt("UserCash"), 0);
}

TEST_F(Garage, NoAdManagerMeansNoVideoAndEachWatchedVideoPays500) {
  load("BusSelection");
  frames();
  EXPECT_FALSE(active("Canvas/Video"));
  EXPECT_FALSE(active("Canvas/RewardedNote"));
  EXPECT_EQ(world.failures(), 0u) << "the per-frame lookup must not fail without a manager";
  // Two rewards of 500 make 1000, and the amount on the screen has to follow without a reload.
  garage().RewardGive();
  garage().RewardGive();
  EXPECT_EQ(store().GetInt("UserCash"), 1000);
  EXPECT_EQ(text("Canvas/CashPanel/Amount"), "1000");
}

TEST_F(Garage, SelectAsksForAdsOnlyOnPhones) {
  struct Case {
    engine::RuntimePlatform platform;
    bool asks;
  } cases[] = {
      {engine::RuntimePlatform::Linux, false},
      {engine::RuntimePlatform::Android, true},
      {engine::RuntimePlatform::IPhone, true},
  };
  for (const Case& c : cases) {
    world.platform().platform = c.platform;
    load("BusSelection");
    // Each row may look only at its own log lines. Otherwise the request logged for Android would
    // also satisfy the iPhone row.
    logFrom = engine::Log::written();
    press("Canvas/Select");
    EXPECT_EQ(store().GetInt("SelectedBus"), 1);
    EXPECT_TRUE(active("Canvas/Loading"));
    EXPECT_EQ(logged("garage: interstitial and native ad requested"), c.asks);
  }
}

}  // namespace

namespace {

// Four buses turning side by side would swing into each other: only the one on show turns;
// the others stand as parked, side on to the row, clear of its swing.
TEST_F(Garage, OnlyTheBusOnShowTurnsAndTheOthersStandClearOfIt) {
  load("BusSelection");
  for (int bus = 1; bus <= 4; ++bus) {
    if (bus > 1) {
      world.queuePointer({engine::PointerEvent::Click, world.findPath("Canvas/Right"), {0, 0}, {0, 0}});
      frames();
    }
    frames(60);
    std::vector<engine::Vec3> at;
    for (int bay = 1; bay <= 4; ++bay) {
      engine::SceneObject& b = *world.findPath("Buses/Bay" + std::to_string(bay));
      at.push_back(b.transform().position());
      const bool turning = b.GetComponent<game::BusRotation>()->enabled();
      EXPECT_EQ(turning, bay == bus) << "bay " << bay << " with bus " << bus << " on show";
      if (bay == bus) continue;
      // Parked across the row: its length points away from its neighbours.
      const engine::Vec3 f = b.transform().forward();
      const engine::Vec3 next =
          world.findPath("Buses/Bay" + std::to_string(bay == 4 ? 3 : bay + 1))->transform().position() - at.back();
      EXPECT_LT(
          std::abs(glm::dot(glm::normalize(engine::Vec2(f.x, f.z)), glm::normalize(engine::Vec2(next.x, next.z)))),
          0.2f)
          << "bay " << bay;
    }
    // The turning bus (13 m long at most, turning about its middle) clears a parked
    // neighbour's side, 1.3 m from its middle line.
    for (int bay = 1; bay <= 4; ++bay)
      if (bay != bus && std::abs(bay - bus) == 1) {
        const float apart = glm::length(engine::Vec2(at[bay - 1].x - at[bus - 1].x, at[bay - 1].z - at[bus - 1].z));
        EXPECT_GT(apart - 1.3f, 6.5f) << "bus " << bus << " and bay " << bay;
      }
  }
}

}  // namespace
