#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/UI.h"
#include "frontend/AdOverlay.h"
#include "frontend/InputRouter.h"
#include "frontend/Textures.h"
#include "sdk/AdNetwork.h"
#include "sdk/Mediation.h"
#include "sdk/SdkKinds.h"
#include "tests/frontend/SceneFixture.h"

namespace {

using engine::PointerEvent;
using engine::Vec2;

// A menu whose buttons sit where the ads put their controls: "Corner" under a full-screen
// ad's close box (top right), "Bottom" under its call to action, "Top" under the banner.
const char* const kMenu = R"(
  {"name": "Canvas", "components": [{"kind": "Canvas"}], "children": [
    {"name": "Corner", "components": [
      {"kind": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [300, 300]},
      {"kind": "Image"}, {"kind": "Button"}]},
    {"name": "Top", "components": [
      {"kind": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [200, 200]},
      {"kind": "Image"}, {"kind": "Button"}]},
    {"name": "Bottom", "components": [
      {"kind": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "sizeDelta": [600, 300]},
      {"kind": "Image"}, {"kind": "Button"}]}]})";

constexpr Vec2 kScreen{1280, 720};

class ScreenAds : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool once = [] {
      sdk::registerSdkKinds();
      return true;
    }();
    (void)once;
    engine::Log::setQuiet(true);
    sdk::NetworkSettings settings;
    settings.latency = 0.1f;
    sdk::NetworkSettings::use(settings);
    router.setOverlay([this](Vec2 topLeft, Vec2 size) { return frontend::adTakesPress(s.world, topLeft, size); });
    sdk::Mediation::init("0a1b2c3d", {"rewardedvideo", "banner"});
    seconds(0.2);
  }
  void TearDown() override {
    sdk::NetworkSettings::use({});
    engine::Log::setQuiet(false);
  }
  void seconds(double t) {
    for (double done = 0; done < t; done += 1.0 / 60) s.world.frame(1.0 / 60);
  }
  sdk::AdNetwork& network() { return sdk::AdNetwork::current(); }
  void showVideo() {
    ASSERT_TRUE(sdk::Mediation::isRewardedVideoAvailable());
    sdk::Mediation::showRewardedVideo("Garage");
    ASSERT_TRUE(network().shown(sdk::AdKind::Rewarded));
  }
  void showBanner() {
    sdk::Mediation::loadBanner(sdk::BannerSize::Standard, sdk::BannerPosition::Top);
    seconds(0.2);
    ASSERT_TRUE(network().shown(sdk::AdKind::Banner));
  }
  // The centre of an ad's rectangle, in the engine's bottom-left pixels.
  static Vec2 middleOf(const sdk::Rect& r) { return {r.x + r.z / 2, kScreen.y - (r.y + r.w / 2)}; }
  std::string tap(Vec2 at) {
    layout = engine::ui::layout(s.world, kScreen);
    const frontend::ScreenState screen{layout, gui, kScreen};
    router.press(1, at, screen);
    router.move(1, at + Vec2(3, 0));
    router.release(1, at + Vec2(3, 0), screen);
    std::string out;
    for (const auto& e : std::exchange(events, {})) {
      static const char* const kNames[] = {"Down", "Drag", "Up", "Click"};
      out += std::string(out.empty() ? "" : " ") + kNames[e.type] + ":" + (e.target ? e.target->name : "?");
    }
    return out;
  }

  rendertest::SceneFixture s{kMenu};
  std::vector<PointerEvent> events;
  std::vector<engine::ui::Element> layout;
  std::vector<engine::World::GuiButton> gui;
  frontend::PointerRouter router{[this](PointerEvent e) { events.push_back(e); }, [](Vec2) {}};
};

TEST_F(ScreenAds, AFullScreenAdTakesEveryTapAndNoneReachesTheMenuBeneath) {
  // The taps stay the ad's even when they close it: the release lands after the ad is gone.
  enum Part { Close, Action, Elsewhere };
  struct Case {
    Part part;
    bool stillShown;
    int clicks;
    const char* what;
  };
  const Case cases[] = {
      {Close, false, 0, "the close box over the menu's corner button"},
      {Action, true, 1, "the call to action over the menu's bottom button"},
      {Elsewhere, true, 0, "the middle of the ad"},
  };
  for (const Case& c : cases) {
    showVideo();
    const sdk::ScreenAd ad = network().onScreen(kScreen).back();
    const int clicksBefore = network().adClicks;
    const Vec2 at = c.part == Close ? middleOf(ad.close) : c.part == Action ? middleOf(ad.action) : Vec2(640, 400);
    EXPECT_EQ(tap(at), "") << c.what;
    EXPECT_EQ(network().shown(sdk::AdKind::Rewarded), c.stillShown) << c.what;
    EXPECT_EQ(network().adClicks - clicksBefore, c.clicks) << c.what;
    network().closeFullScreen();
    seconds(0.2);  // the next video loads
  }
  // With the ad gone the same places are the menu's again.
  EXPECT_EQ(tap({1200, 650}), "Down:Corner Drag:Corner Up:Corner Click:Corner");
}

TEST_F(ScreenAds, TheBannerTakesOnlyTheTapsOnIt) {
  showBanner();
  const sdk::ScreenAd banner = network().onScreen(kScreen).front();
  ASSERT_EQ(banner.kind, sdk::AdKind::Banner);
  EXPECT_EQ(tap(middleOf(banner.panel)), "") << "the banner covers the menu's top button";
  EXPECT_EQ(network().adClicks, 1);
  EXPECT_TRUE(frontend::adCovers(s.world, {640, banner.panel.w / 2}, kScreen));
  // Just below the banner the top button shows, and is the menu's.
  const Vec2 below{640, kScreen.y - banner.panel.w - 10};
  EXPECT_FALSE(frontend::adCovers(s.world, {below.x, kScreen.y - below.y}, kScreen));
  EXPECT_EQ(tap(below), "Down:Top Drag:Top Up:Top Click:Top");
}

TEST_F(ScreenAds, TheBackKeyClosesAFullScreenAdAndTheGameNeverHearsIt) {
  frontend::AdBackKey back;
  auto press = [&](const std::string& key, bool down) {
    if (back.key(s.world, key, down)) return;
    if (down)
      s.world.input().keyDown(key);
    else
      s.world.input().keyUp(key);
  };
  showVideo();
  press("Escape", true);
  EXPECT_FALSE(network().shown(sdk::AdKind::Rewarded));
  s.world.frame(1.0 / 60);
  EXPECT_FALSE(s.world.input().GetKey("Escape")) << "the press that closed the ad went on to the game";
  press("Escape", false);
  // Without an ad the back key is the game's, as are other keys while one is up.
  press("Escape", true);
  EXPECT_TRUE(s.world.input().GetKey("Escape"));
  press("Escape", false);
  seconds(0.2);
  showVideo();
  EXPECT_FALSE(back.key(s.world, "Space", true));
  EXPECT_FALSE(back.key(s.world, "Space", false));
  EXPECT_TRUE(network().shown(sdk::AdKind::Rewarded));
}

// A stand-in for the GPU that keeps account of what is uploaded and what is let go.
struct FakeGpu {
  std::vector<int> uploads;  // widths, in order
  std::vector<unsigned> released;
  unsigned next = 1;
  frontend::TextureUploads hooks() {
    return {[this](int w, int, const unsigned char*) {
              uploads.push_back(w);
              return next++;
            },
            [this](unsigned id) { released.push_back(id); }};
  }
};

std::shared_ptr<sdk::GeneratedImage> picture(int w, int h) {
  auto img = std::make_shared<sdk::GeneratedImage>();
  img->width = w;
  img->height = h;
  img->rgba.assign(static_cast<std::size_t>(w * h * 4), 200);
  return img;
}

TEST(AdTextures, NamesThatAreNotPlainComeOnlyFromTheAdNetwork) {
  engine::Log::setQuiet(true);
  FakeGpu gpu;
  std::vector<std::string> asked;
  std::map<std::string, std::shared_ptr<sdk::GeneratedImage>> ads{{"sdk:native/1/image0", picture(8, 4)},
                                                                  {"sdk:native/1/adchoices", picture(2, 2)}};
  frontend::TextureCache cache(gpu.hooks());
  cache.setAdImages([&](const std::string& n) -> std::shared_ptr<const sdk::GeneratedImage> {
    asked.push_back(n);
    auto it = ads.find(n);
    return it == ads.end() ? nullptr : it->second;
  });
  struct Case {
    const char* name;
    bool found;
    bool askedTheNetwork;
  };
  const Case cases[] = {
      {"sdk:native/1/image0", true, true},
      {"sdk:native/1/adchoices", true, true},
      {"sdk:native/7/image0", false, true},
      {"sdk:banner/1", false, false},
      {"C:/Windows/wallpaper", false, false},
      {"http://example.com/ad.png", false, false},
      {"textures:sdk:native/1/image0", false, false},
  };
  for (const Case& c : cases) {
    asked.clear();
    EXPECT_EQ(cache.get(c.name) != nullptr, c.found) << c.name;
    EXPECT_EQ(!asked.empty(), c.askedTheNetwork) << c.name;
  }
  const frontend::Texture* t = cache.get("sdk:native/1/image0");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width, 8);
  EXPECT_EQ(gpu.uploads, (std::vector<int>{8, 2})) << "drawn every frame, uploaded once";
  engine::Log::setQuiet(false);
}

TEST(AdTextures, FollowTheNetworkWhenItsPicturesChangeOrGo) {
  FakeGpu gpu;
  std::shared_ptr<sdk::GeneratedImage> current = picture(4, 4);
  frontend::TextureCache cache(gpu.hooks());
  cache.setAdImages([&](const std::string&) -> std::shared_ptr<const sdk::GeneratedImage> { return current; });
  const std::string name = "sdk:native/3/image0";
  const unsigned first = cache.get(name)->id;
  current = picture(6, 6);  // the same name with new pixels
  const frontend::Texture* t = cache.get(name);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width, 6);
  EXPECT_EQ(gpu.released, (std::vector<unsigned>{first}));
  const unsigned second = t->id;
  current = nullptr;  // the ad went away
  EXPECT_EQ(cache.get(name), nullptr);
  EXPECT_EQ(gpu.released, (std::vector<unsigned>{first, second}));
}

TEST(AdTextures, PicturesOfAdsThatAreGoneGoWhenTheNextAdArrives) {
  FakeGpu gpu;
  std::shared_ptr<sdk::GeneratedImage> current;
  frontend::TextureCache cache(gpu.hooks());
  cache.setAdImages([&](const std::string&) -> std::shared_ptr<const sdk::GeneratedImage> { return current; });
  // A long session: every level's panel shows a fresh ad, and the last one's pictures go
  // with it; its name is never asked for again.
  for (int ad = 1; ad <= 50; ++ad) {
    current = picture(4, 4);
    ASSERT_NE(cache.get("sdk:native/" + std::to_string(ad) + "/image0"), nullptr);
  }
  EXPECT_EQ(gpu.uploads.size(), 50u);
  EXPECT_EQ(gpu.released.size(), 49u) << "only the ad on show keeps a texture";
}

}  // namespace
