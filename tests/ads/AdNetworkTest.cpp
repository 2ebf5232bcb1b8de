/*
 * Exercises the local ad network through the same SDK calls the game makes, without the ad manager
 * in between. A listener component turns the events it hears into short texts; a test makes a
 * request, runs frames until the answer is due, then takes the list and compares its content and
 * order. Network state and settings belong to the running world or the process, so tests that need
 * a particular start create another world and set the values before initialising. The settings
 * parser is tested on plain text, without a world.
 */
#include <gtest/gtest.h>

#include "engine/Registry.h"
#include "engine/UI.h"
#include "sdk/AdNetwork.h"
#include "sdk/Mediation.h"
#include "sdk/NativeAds.h"
#include "tests/ads/AdsFixture.h"

namespace {

using sdk::Mediation;

// Hears the SDK's events and counts its own frame steps, which stop while an ad covers the game.
struct Listener : engine::Component {
  int updates = 0;
  std::vector<std::string> heard;
  void Update() override { ++updates; }
  void ready() { heard.push_back("ready"); }
  void opened() { heard.push_back("opened"); }
  void succeeded() { heard.push_back("succeeded"); }
  // Subscribed for interstitials and rewarded videos alike, as showFailed is, so the text does not
  // tell which kind of ad it was.
  void closed() { heard.push_back("closed"); }
  void loadFailed(const sdk::AdError& e) { heard.push_back("load failed " + std::to_string(e.code)); }
  void showFailed(const sdk::AdError& e) { heard.push_back("show failed " + std::to_string(e.code)); }
  void rewarded(const sdk::Placement& p) { heard.push_back("rewarded " + p.name); }
  void available(bool a) { heard.push_back(a ? "available" : "unavailable"); }
  void ended() { heard.push_back("ended"); }
};

class NetworkTest : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    // The registry outlives the test, so this adds the same kind under the same name again for
    // later tests in the process.
    engine::Registry::instance().add<Listener>("AdsTestListener");
    listener = &world.createObject("Listener").AddComponent<Listener>();
    // The rewarded video's opened and started events are left out, which is why the expected lists
    // for videos have no entry for them.
    auto& ev = Mediation::events();
    ev.interstitialReady.subscribe(*listener, &Listener::ready);
    ev.interstitialOpened.subscribe(*listener, &Listener::opened);
    ev.interstitialShowSucceeded.subscribe(*listener, &Listener::succeeded);
    ev.interstitialClosed.subscribe(*listener, &Listener::closed);
    ev.interstitialLoadFailed.subscribe(*listener, &Listener::loadFailed);
    ev.interstitialShowFailed.subscribe(*listener, &Listener::showFailed);
    ev.rewardedRewarded.subscribe(*listener, &Listener::rewarded);
    ev.rewardedAvailabilityChanged.subscribe(*listener, &Listener::available);
    ev.rewardedEnded.subscribe(*listener, &Listener::ended);
    ev.rewardedClosed.subscribe(*listener, &Listener::closed);
    ev.rewardedShowFailed.subscribe(*listener, &Listener::showFailed);
  }
  // Switches client-side callbacks on every time, so a test that wants server-side rewards has to
  // switch them off after calling this. The key has the accepted form of 8 lowercase hex digits.
  void init(std::vector<std::string> units) {
    Mediation::setClientSideCallbacks(true);
    Mediation::init("0a1b2c3d", units);
  }
  // Hands over the list and leaves it empty, so a call returns what was heard since the previous
  // one. Called for its effect alone, it discards the events of the preparation.
  std::vector<std::string> heard() { return std::exchange(listener->heard, {}); }
  // Not owned: valid while the world that holds the component lives. One test points it at a
  // component in another world.
  Listener* listener = nullptr;
};

TEST(NetworkSettings, ReadsItsEntriesAndNamesTheMalformedOnes) {
  struct Case {
    const char* text;
    // Expected results. An entry that is absent or rejected leaves its default: fill 1, latency 1,
    // video 8, seed 1. A bad entry does not spoil its neighbours: "fill=2,latency=0.2" keeps fill
    // at 1 and still sets latency to 0.2.
    float fill, latency, video;
    std::uint64_t seed;
    const char* warning;  // empty: none expected
  } cases[] = {
      {"fill=1,latency=0.5,video=5,seed=7", 1, 0.5f, 5, 7, ""},
      {" fill = 0.25 , seed=3 ", 0.25f, 1, 8, 3, ""},  // spaces around entries and signs
      {"fill=2,latency=0.2", 1, 0.2f, 8, 1, "\"fill=2\": fill must be a number from 0 to 1"},
      {"latency=soon", 1, 1, 8, 1, "\"latency=soon\": latency must be"},
      {"video=0", 1, 1, 8, 1, "\"video=0\": video must be"},  // a video needs a length
      {"seed=-4", 1, 1, 8, 1, "\"seed=-4\": seed must be a whole number"},
      {"colour=red,fill=0", 0, 1, 8, 1, "unknown entry \"colour=red\""},
      {"fill", 1, 1, 8, 1, "\"fill\": fill must be"},  // a key without a value
      {",,", 1, 1, 8, 1, ""},                          // empty entries are nothing
      // plain decimals only: no hex floats, exponents or infinities
      {"fill=.5,latency=-0", 0.5f, 0, 8, 1, ""},
      {"fill=0x1p-2", 1, 1, 8, 1, "\"fill=0x1p-2\": fill must be"},
      {"latency=1e-1", 1, 1, 8, 1, "\"latency=1e-1\": latency must be"},
      {"video=inf", 1, 1, 8, 1, "\"video=inf\": video must be"},
      {"fill=0.5.5", 1, 1, 8, 1, "\"fill=0.5.5\": fill must be"},
      {"seed=+7", 1, 1, 8, 1, "\"seed=+7\": seed must be"},
      // what the warning quotes is escaped
      {"seed=7\x1b[2J", 1, 1, 8, 1, "\"seed=7\\x1b[2J\": seed must be"},
  };
  engine::Log::setQuiet(true);
  for (const auto& c : cases) {
    const auto mark = engine::Log::written();
    // The second argument names the source of the text and comes back as the prefix of a warning,
    // which is checked below.
    const auto s = sdk::NetworkSettings::parse(c.text, "BUSGAME_ADS");
    EXPECT_FLOAT_EQ(s.fill, c.fill) << c.text;
    EXPECT_FLOAT_EQ(s.latency, c.latency) << c.text;
    EXPECT_FLOAT_EQ(s.video, c.video) << c.text;
    EXPECT_EQ(s.seed, c.seed) << c.text;
    const auto lines = engine::Log::since(mark);
    if (*c.warning == 0) {
      EXPECT_TRUE(lines.empty()) << c.text << ": " << (lines.empty() ? "" : lines[0].text);
    } else {
      // Stops the test on a mismatch, since the next lines index the first entry. It also requires
      // a single warning per bad entry.
      ASSERT_EQ(lines.size(), 1u) << c.text;
      EXPECT_EQ(lines[0].level, engine::LogLevel::Warning);
      EXPECT_NE(lines[0].text.find("BUSGAME_ADS: "), std::string::npos) << lines[0].text;
      EXPECT_NE(lines[0].text.find(c.warning), std::string::npos) << lines[0].text;
    }
  }
  engine::Log::setQuiet(false);
}

TEST_F(NetworkTest, AHandlerSubscribedAgainHearsEachEventOnce) {
  // SetUp has already subscribed this handler. Owner and member pointer both match the existing
  // slot, so no second one is added and one load gives one "ready".
  Mediation::events().interstitialReady.subscribe(*listener, &Listener::ready);
  EXPECT_EQ(Mediation::events().interstitialReady.subscribers(), 1u);
  init({"interstitial"});
  Mediation::loadInterstitial();
  seconds(0.6);
  EXPECT_EQ(heard(), (std::vector<std::string>{"ready"}));
  // A handler whose component is gone is skipped, not called into freed memory.
  world.Destroy(listener->gameObject());
  frames(1);
  // The count goes by the owner's alive token. The slot itself stays in the list until a later
  // subscribe removes dead ones.
  EXPECT_EQ(Mediation::events().interstitialReady.subscribers(), 0u);
}

TEST_F(NetworkTest, AnInterstitialSuspendsTheGameUntilItsCloseControlIsPressed) {
  init({"interstitial"});
  Mediation::loadInterstitial();
  seconds(0.6);
  ASSERT_TRUE(Mediation::isInterstitialReady());
  // Drops the "ready" from loading, so the final comparison starts with the show.
  heard();
  Mediation::showInterstitial();
  // Checked before any frame runs: the show call itself must suspend the world.
  EXPECT_TRUE(world.suspended);
  EXPECT_TRUE(sdk::isShown("interstitial"));
  const int updates = listener->updates;
  const double gameTime = world.time().time;
  seconds(1);
  EXPECT_EQ(listener->updates, updates) << "the game ran behind the ad";
  EXPECT_DOUBLE_EQ(world.time().time, gameTime);

  // The layout depends on the screen size, so the clicks below pass the same 1280 by 720. The
  // result is a local copy, which keeps the close rectangle usable after the ad has gone.
  const auto ads = network().onScreen({1280, 720});
  ASSERT_EQ(ads.size(), 1u);
  const sdk::ScreenAd& ad = ads.back();
  EXPECT_EQ(ad.kind, sdk::AdKind::Interstitial);
  EXPECT_TRUE(ad.closeable);
  // An interstitial lasts about 4 s when left alone and one second has passed, so 3 s remain.
  EXPECT_NEAR(ad.secondsLeft, 3, 0.05);
  EXPECT_EQ(ad.status, "Closes in 3 s");
  // A click beside the controls is taken by the ad and changes nothing.
  EXPECT_TRUE(network().clickAt({640, 300}, {1280, 720}));
  EXPECT_TRUE(sdk::isShown("interstitial"));
  // The rectangle's x and y are its corner, so 5 units further in on both axes lands on the
  // control.
  EXPECT_TRUE(network().clickAt({ad.close.x + 5, ad.close.y + 5}, {1280, 720}));
  EXPECT_FALSE(world.suspended);
  frames(1);
  EXPECT_GT(listener->updates, updates);
  EXPECT_EQ(heard(), (std::vector<std::string>{"opened", "succeeded", "closed"}));
  // Showing uses up the loaded ad; another one needs a new load.
  EXPECT_FALSE(Mediation::isInterstitialReady());
}

TEST_F(NetworkTest, AnInterstitialLeftAloneClosesAfterItsTimeout) {
  init({"interstitial"});
  Mediation::loadInterstitial();
  seconds(0.6);
  Mediation::showInterstitial();
  // Brackets a timeout of 4 s: still up at 3.9 s, gone at 4.1 s. The closed event is the same one
  // that the close control raises.
  seconds(3.9);
  EXPECT_TRUE(sdk::isShown("interstitial"));
  seconds(0.2);
  EXPECT_FALSE(sdk::isShown("interstitial"));
  frames(1);
  EXPECT_EQ(heard().back(), "closed");
}

TEST_F(NetworkTest, ARewardedVideoPaysItsPlacementOnlyWhenWatchedToTheEnd) {
  struct Case {
    const char* name;
    double closeAfter;  // < 0: watched to the end
    bool clientSide;
    int paid;
    std::vector<std::string> events;
  } cases[] = {
      {"watched", -1, true, 1, {"unavailable", "ended", "rewarded Garage", "closed"}},
      {"closed at 4.9 s", 4.9, true, 0, {"unavailable", "closed"}},
      // Without client-side callbacks the reward goes to a server, never to the device.
      {"server-side", -1, false, 0, {"unavailable", "ended", "closed"}},
  };
  for (const auto& c : cases) {
    init({"rewardedvideo"});
    // Has to follow init, which has just switched the callbacks on.
    Mediation::setClientSideCallbacks(c.clientSide);
    seconds(0.6);
    ASSERT_TRUE(Mediation::isRewardedVideoAvailable()) << c.name;
    heard();
    // The cases share one network and its counter keeps growing, so a case is judged by the
    // difference.
    const int paidBefore = network().rewardsPaid;
    Mediation::showRewardedVideo("Garage");
    EXPECT_EQ(network().onScreen({1280, 720}).back().status, "Reward in 5 s") << c.name;
    if (c.closeAfter >= 0) {
      seconds(c.closeAfter);
      EXPECT_TRUE(network().closeFullScreen()) << c.name;
    } else {
      // Just past the end of the 5 s video. Nothing closes the ad here, so the released world
      // below shows that a finished video closes by itself.
      seconds(5.01);
    }
    EXPECT_FALSE(world.suspended) << c.name;
    frames(1);
    // "unavailable" comes first because showing uses up the loaded video. Closing at 4.9 s leaves
    // out both "ended" and the reward.
    EXPECT_EQ(heard(), c.events) << c.name;
    EXPECT_EQ(network().rewardsPaid - paidBefore, c.paid) << c.name;
    // The next video is fetched after each one.
    seconds(0.6);
    EXPECT_TRUE(Mediation::isRewardedVideoAvailable()) << c.name;
  }
}

TEST_F(NetworkTest, FailuresCarryTheirCodes) {
  struct Case {
    const char* name;
    const char* key;
    float fill;
    bool offline;
    bool show;  // show without waiting for the load
    std::string expected;
  } cases[] = {
      {"no fill", "0a1b2c3d", 0, false, false, "load failed 509"},
      {"offline", "0a1b2c3d", 1, true, false, "load failed 520"},
      {"malformed key", "0A1B2C3D", 1, false, false, "load failed 508"},
      {"nothing loaded yet", "0a1b2c3d", 1, false, true, "show failed 510"},
  };
  for (const auto& c : cases) {
    engine::World fresh;  // a network of its own, initialised as the case says
    // The event set belongs to the running world's network, so the subscriptions made in SetUp do
    // not hear this one.
    listener = &fresh.createObject("Listener").AddComponent<Listener>();
    Mediation::events().interstitialLoadFailed.subscribe(*listener, &Listener::loadFailed);
    Mediation::events().interstitialShowFailed.subscribe(*listener, &Listener::showFailed);
    sdk::NetworkSettings::active().fill = c.fill;
    sdk::NetworkSettings::active().offline = c.offline;
    Mediation::init(c.key, {"interstitial"});
    if (c.show)
      Mediation::showInterstitial();
    else
      Mediation::loadInterstitial();
    for (int i = 0; i < 40; ++i) fresh.frame(dt);
    // Compares the whole list: one request must give one failure, with no second event during the
    // forty frames.
    EXPECT_EQ(listener->heard, std::vector<std::string>{c.expected}) << c.name;
  }
}

TEST_F(NetworkTest, TheSameSeedGivesTheSameFills) {
  auto fills = [&](std::uint64_t seed) {
    // Both values are set before init creates the new world's network, so its draws start from
    // this seed.
    sdk::NetworkSettings::active().seed = seed;
    sdk::NetworkSettings::active().fill = 0.5f;
    engine::World fresh;
    Mediation::init("0a1b2c3d", {"interstitial"});
    std::string out;
    for (int i = 0; i < 24; ++i) {
      Mediation::loadInterstitial();
      // These frames outlast the network's answer time, so the outcome of this round's load is
      // settled before it is recorded.
      for (int f = 0; f < 31; ++f) fresh.frame(dt);
      out += Mediation::isInterstitialReady() ? 'x' : '.';
      if (Mediation::isInterstitialReady()) {
        // Uses up the ad. Left in place, it would still be ready in the next round and hide that
        // round's own draw.
        Mediation::showInterstitial();
        sdk::AdNetwork::current().closeFullScreen();
      }
    }
    return out;
  };
  const std::string a = fills(7);
  EXPECT_EQ(a, fills(7));
  EXPECT_NE(a, fills(8));
  // With both outcomes present, the comparison above is about a real sequence and not about a row
  // of identical results.
  EXPECT_NE(a.find('x'), std::string::npos);
  EXPECT_NE(a.find('.'), std::string::npos);
}

TEST_F(NetworkTest, TheBannerStaysUpWhileItsSuccessorLoadsAndGoesWhenDestroyed) {
  init({"banner"});
  Mediation::loadBanner(sdk::BannerSize::Standard, sdk::BannerPosition::Top);
  seconds(0.3);
  // Scene loads quicker than the network answers must not keep putting the banner off.
  Mediation::loadBanner(sdk::BannerSize::Standard, sdk::BannerPosition::Top);
  // The first load is now 0.6 s old and the second 0.3 s. With an answer time of about 0.5 s, a
  // second load that restarted the wait would deliver at 0.8 s and the banner would be missing
  // here.
  seconds(0.3);
  ASSERT_TRUE(sdk::isShown("banner"));
  // Copied, because the list it comes from is gone at the end of this statement.
  const sdk::ScreenAd banner = network().onScreen({1280, 720}).front();
  EXPECT_EQ(banner.kind, sdk::AdKind::Banner);
  EXPECT_FALSE(banner.closeable);
  EXPECT_FLOAT_EQ(banner.panel.y, 0);                          // at the top
  EXPECT_FLOAT_EQ(banner.panel.x * 2 + banner.panel.z, 1280);  // centred
  Mediation::loadBanner(sdk::BannerSize::Standard, sdk::BannerPosition::Top);
  EXPECT_TRUE(sdk::isShown("banner"));
  // Half the panel's height at the middle of the screen's width, so the click lands on the centre
  // of the banner.
  EXPECT_TRUE(network().clickAt({640, banner.panel.w / 2}, {1280, 720}));
  EXPECT_EQ(world.platform().lastLink().rfind("https://example.com/ads/", 0), 0u) << world.platform().lastLink();
  Mediation::hideBanner();
  EXPECT_FALSE(sdk::isShown("banner"));
  Mediation::displayBanner();
  EXPECT_TRUE(sdk::isShown("banner"));
  Mediation::destroyBanner();
  // The third load had not been answered when the banner was destroyed. This wait outlasts it, so
  // a late answer would bring the banner back.
  seconds(0.6);  // the load that was under way is dropped with it
  EXPECT_FALSE(sdk::isShown("banner"));
}

TEST_F(NetworkTest, ANativeAdComesWithGeneratedImagesAndItsCallToActionOpensItsLink) {
  auto loader = sdk::NativeAdLoader::create("unit-1", sdk::NativeAdType::Unified);
  struct Catch : engine::Component {
    std::shared_ptr<sdk::NativeAd> ad;
    std::string failure;
    void loaded(sdk::NativeAdLoader&, const sdk::NativeAdEventArgs& a) { ad = a.nativeAd; }
    void failed(sdk::NativeAdLoader&, const sdk::AdFailedToLoadEventArgs& a) { failure = a.message; }
  };
  engine::Registry::instance().add<Catch>("AdsTestNativeCatch");
  auto& c = world.createObject("Catch").AddComponent<Catch>();
  loader->onNativeAdLoaded.subscribe(c, &Catch::loaded);
  loader->onAdFailedToLoad.subscribe(c, &Catch::failed);
  loader->loadAd({});
  // Brackets the latency: no ad after 0.4 s, one after 0.6 s.
  seconds(0.4);
  EXPECT_EQ(c.ad, nullptr);
  seconds(0.2);
  ASSERT_NE(c.ad, nullptr);
  EXPECT_FALSE(c.ad->headline().empty());
  EXPECT_FALSE(c.ad->callToAction().empty());
  const auto images = c.ad->imageTextures();
  ASSERT_EQ(images.size(), 1u);
  const auto pixels = network().image(images[0].name);
  ASSERT_NE(pixels, nullptr);
  // Four bytes per pixel, one for each of the red, green, blue and alpha channels.
  EXPECT_EQ(pixels->rgba.size(), static_cast<std::size_t>(images[0].width * images[0].height * 4));
  EXPECT_NE(network().image(c.ad->adChoicesLogoTexture().name), nullptr);

  engine::SceneObject& button = world.createObject("CallToAction");
  // A loaded native ad does not count as shown until one of its objects is registered, and it
  // stops counting when that object is made inactive.
  EXPECT_FALSE(sdk::isShown("native"));
  ASSERT_TRUE(c.ad->registerCallToActionObject(button));
  ASSERT_TRUE(c.ad->registerCallToActionObject(button));  // registered again for the next fill
  EXPECT_TRUE(sdk::isShown("native"));
  world.queuePointer({engine::PointerEvent::Click, &button, {0, 0}, {0, 0}});
  frames(1);
  EXPECT_EQ(world.platform().lastLink(), c.ad->link());
  EXPECT_EQ(network().adClicks, 1);  // one binding however often the object is registered
  button.SetActive(false);
  EXPECT_FALSE(sdk::isShown("native"));

  auto nameless = sdk::NativeAdLoader::create("", sdk::NativeAdType::Unified);
  nameless->onAdFailedToLoad.subscribe(c, &Catch::failed);
  nameless->loadAd({});
  // A single frame is enough: a missing unit id is answered without the network's latency.
  frames(1);
  EXPECT_EQ(c.failure, "Error 501: the ad unit id is missing");
}

// The pictures of native ads are drawn before play, never in the frame an ad arrives in; an
// ad's texture names are still forgotten when the ad goes.
TEST_F(NetworkTest, NativeAdPicturesAreMadeAheadAndTheirNamesGoWithTheirAd) {
  // Creates the network, so the pictures it prepares are already in the count taken below.
  network();  // the network as the game starts it
  frames(1);
  const std::size_t made = sdk::nativePicturesMade();
  struct Keep : engine::Component {
    // Holds one ad at a time: assigning the next one releases the one before it.
    std::shared_ptr<sdk::NativeAd> ad;
    void loaded(sdk::NativeAdLoader&, const sdk::NativeAdEventArgs& a) { ad = a.nativeAd; }
  };
  engine::Registry::instance().add<Keep>("AdsTestNativeKeep");
  auto& keep = world.createObject("Keep").AddComponent<Keep>();
  std::string firstImage;
  // Twelve ads in a row, each from a new loader with events of its own, which is why the handler
  // is subscribed again in each round.
  for (int i = 0; i < 12; ++i) {
    auto loader = sdk::NativeAdLoader::create("unit-1", sdk::NativeAdType::Unified);
    loader->onNativeAdLoaded.subscribe(keep, &Keep::loaded);
    loader->loadAd({});
    seconds(0.6);
    ASSERT_NE(keep.ad, nullptr);
    const auto images = keep.ad->imageTextures();
    ASSERT_EQ(images.size(), 1u);
    const auto pixels = network().image(images[0].name);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->rgba.size(), static_cast<std::size_t>(images[0].width * images[0].height * 4));
    if (i == 0) firstImage = images[0].name;
  }
  EXPECT_EQ(sdk::nativePicturesMade(), made) << "drawn while the game was running";
  // Eleven later ads have replaced the first one in Keep, so its texture name must no longer lead
  // to an image.
  EXPECT_EQ(network().image(firstImage), nullptr) << "the first ad is gone, and its pictures' names with it";
}

}  // namespace
