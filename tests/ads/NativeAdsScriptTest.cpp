#include <gtest/gtest.h>

#include "engine/UI.h"
#include "game/ads/NativeAdsScript.h"
#include "tests/ads/AdsFixture.h"

namespace {

// The plain scene holds only the panel, so the network's ads are numbered 1, 2, ... in the
// order they were asked for, and their images named after that number.
class NativePanel : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    load("AdsPlain");
    panel = world.findObjectOfType<game::NativeAdsScript>();
    ASSERT_NE(panel, nullptr);
  }
  bool shown() { return object("Canvas/NativeAds/Panel").activeSelf(); }
  std::string picture() { return object("Canvas/NativeAds/Panel/Image").GetComponent<engine::RawImage>()->texture; }
  std::string headline() { return object("Canvas/NativeAds/Panel/Headline").GetComponent<engine::Text>()->text; }
  game::NativeAdsScript* panel = nullptr;
};

TEST_F(NativePanel, IsShownFilledOnlyOnceAnAdHasArrivedAndItIsWanted) {
  panel->ShowNativeAd();
  seconds(0.45);
  EXPECT_FALSE(shown());
  seconds(0.1);  // the ad asked for when the panel was enabled arrives
  EXPECT_TRUE(shown());
  EXPECT_EQ(picture(), "sdk:native/1/image0");
  EXPECT_FALSE(headline().empty());
  EXPECT_FALSE(object("Canvas/NativeAds/Panel/CallToAction/Label").GetComponent<engine::Text>()->text.empty());
  EXPECT_EQ(object("Canvas/NativeAds/Panel/AdChoices").GetComponent<engine::RawImage>()->texture,
            "sdk:native/1/adchoices");
  EXPECT_TRUE(sdk::isShown("native"));
  // The call-to-action is the label's parent; a press on it opens the ad.
  world.queuePointer({engine::PointerEvent::Click, &object("Canvas/NativeAds/Panel/CallToAction"), {0, 0}, {0, 0}});
  frames(1);
  EXPECT_EQ(world.platform().lastLink().rfind("https://example.com/ads/", 0), 0u) << world.platform().lastLink();
}

TEST_F(NativePanel, HidingTakesThePanelDownAtOnceAndFetchesTheNextAd) {
  panel->ShowNativeAd();
  seconds(0.6);
  ASSERT_TRUE(shown());
  panel->HideNativeAd();
  EXPECT_FALSE(shown());
  EXPECT_FALSE(sdk::isShown("native"));
  EXPECT_FALSE(panel->isNativeWanttoShow);
  seconds(0.6);
  EXPECT_EQ(network().nativeAdsLoaded, 2);
  EXPECT_FALSE(shown());
  panel->ShowNativeAd();
  frames(1);
  EXPECT_EQ(picture(), "sdk:native/2/image0");
}

TEST_F(NativePanel, OfTwoAdsThatArriveWhileItIsHiddenOnlyTheLastIsFilledIn) {
  panel->HideNativeAd();
  seconds(0.6);
  ASSERT_EQ(network().nativeAdsLoaded, 2);
  EXPECT_EQ(picture(), "");
  panel->ShowNativeAd();
  frames(1);
  EXPECT_EQ(picture(), "sdk:native/2/image0");
}

TEST_F(NativePanel, AnAdWithoutImagesIsShownWithThePanelAsItWas) {
  sdk::NetworkSettings::active().images = 0;
  panel->HideNativeAd();
  seconds(0.6);
  panel->ShowNativeAd();
  frames(1);
  EXPECT_TRUE(shown());
  EXPECT_EQ(picture(), "");
  EXPECT_EQ(headline(), "");
  EXPECT_FALSE(sdk::isShown("native"));  // nothing of that ad was put on the panel
}

}  // namespace
