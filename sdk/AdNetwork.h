#pragma once
// The local ad network behind both SDK stand-ins. It fills requests after a latency and at a
// fill rate set by BUSGAME_ADS, draws its ads from a small made-up catalogue and loads
// nothing from anywhere. One lives on a persistent object "AdNetwork" of each world, made
// on first use; its timers run in real time, and its events are delivered from its frame
// step, on the main loop.
//
// While an interstitial or a rewarded video covers the screen the world is suspended, as a
// phone suspends the game behind an ad: nothing of the game moves until the ad is closed.
//
// The front end draws what `onScreen` lists as plain labelled panels and passes clicks to
// `clickAt` (or `closeFullScreen` / `clickAction`).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"
#include "sdk/Mediation.h"
#include "sdk/NativeAds.h"

namespace engine {
class World;
}

namespace sdk {

// What BUSGAME_ADS sets, for example "fill=1,latency=0.5,video=5,seed=7".
struct NetworkSettings {
  float fill = 1;        // share of requests that get an ad, 0..1
  float latency = 1;     // real seconds from a request to its answer
  float video = 8;       // length of a rewarded video, seconds
  float timeout = 6;     // an interstitial closes by itself after this long
  float retry = 10;      // a rewarded video that found no fill is asked for again after this long
  int images = 1;        // images of a native ad, 0..4 (0: an ad without images)
  bool offline = false;  // every request fails as without a connection
  std::uint64_t seed = 1;

  // Entries are "key=value" separated by commas; a malformed or unknown entry keeps its
  // default and writes a warning that names it and `where` it came from.
  static NetworkSettings parse(const std::string& text, const std::string& where);
  // The process's settings: BUSGAME_ADS when first asked, then whatever `use` set.
  static NetworkSettings& active();
  static void use(const NetworkSettings& s) { active() = s; }
};

enum class AdKind { Banner, Interstitial, Rewarded, Native };
const char* kindName(AdKind k);
bool parseKind(const std::string& name, AdKind& out);

// Pixels, origin top-left: x, y, width, height (as the immediate-mode buttons).
using Rect = engine::Vec4;

// An ad the front end draws: a banner strip or a full-screen panel over everything.
struct ScreenAd {
  AdKind kind = AdKind::Banner;
  std::string label;  // "Ad", "Advertisement", "Rewarded video"
  std::string title;  // the advertised product
  std::string body;
  std::string callToAction;  // the button's caption
  std::string status;        // "Reward in 4 s", "Closes in 3 s"; empty for banners
  float secondsLeft = -1;    // rewarded: until it pays; interstitial: until it closes itself
  bool closeable = false;    // banners have no close control
  Rect panel{0, 0, 0, 0};
  Rect close{0, 0, 0, 0};
  Rect action{0, 0, 0, 0};
};

struct GeneratedImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // row by row from the top
};

class AdNetwork : public engine::Component {
 public:
  // The running world's network, made on first use.
  static AdNetwork& current();
  // A world's network when it has one.
  static AdNetwork* find(const engine::World& world);

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  // Real time passes for the network: answers fall due, an ad on screen counts down.
  void tick(float realDt);
  // Delivers the events raised so far to their handlers.
  void deliver();

  // ---- the front end ----
  std::vector<ScreenAd> onScreen(engine::Vec2 screen) const;
  bool closeFullScreen();
  bool clickAction(AdKind kind);
  // Routes a click at a screen point; true when an ad took it (a full-screen ad takes all).
  bool clickAt(engine::Vec2 point, engine::Vec2 screen);
  bool shown(AdKind kind) const;
  std::shared_ptr<const GeneratedImage> image(const std::string& textureName) const;

  // ---- ad mediation ----
  MediationEvents& events() { return events_; }
  void setClientSideCallbacks(bool on) { clientSideCallbacks_ = on; }
  void validateIntegration() const;
  void setUserId(const std::string& id) { userId_ = id; }
  void init(const std::string& appKey, const std::vector<std::string>& adUnits);
  void loadBanner(BannerSize size, BannerPosition position);
  void displayBanner();
  void hideBanner();
  void destroyBanner();
  void loadInterstitial();
  bool isInterstitialReady() const { return interstitial_.ready; }
  void showInterstitial();
  void loadDemandOnlyInterstitial(const std::string& instanceId);
  bool isDemandOnlyInterstitialReady(const std::string& instanceId) const;
  void showDemandOnlyInterstitial(const std::string& instanceId);
  void showRewardedVideo(const std::string& placement);
  bool isRewardedVideoAvailable() const { return rewardedAvailable_; }
  void setAppPaused(bool paused) { appPaused_ = paused; }

  // ---- native ads ----
  void loadNative(const std::shared_ptr<NativeAdLoader>& loader);
  enum class Role { AdChoices, CallToAction };
  bool registerNative(const std::shared_ptr<NativeAd>& ad, engine::SceneObject& obj, Role role);
  // A click on a registered object (NativeAdTrigger).
  void nativeClicked(engine::SceneObject& obj);

  static void describe(engine::Kind<AdNetwork>& k);

  // What is on screen and what happened so far; scenarios and tests read these.
  std::string fullScreen;  // "interstitial", "rewarded" or empty
  bool bannerShown = false;
  float secondsLeft = 0;
  int interstitialsShown = 0;
  int rewardedShown = 0;
  int rewardsPaid = 0;
  int bannersLoaded = 0;
  int nativeAdsLoaded = 0;
  int adClicks = 0;
  bool initialised = false;

 private:
  struct Creative {
    std::string title, body, callToAction, link;
    int product = 0;  // its entry in the catalogue, which picks its colour and pictures
  };
  struct Timer {
    float left;
    std::uint64_t seq;
    std::function<void()> done;
  };
  struct Slot {
    bool loading = false;
    bool ready = false;
    std::uint64_t serial = 0;  // a newer request or a destroy makes older answers moot
    Creative creative;
  };
  struct Cover {
    AdKind kind = AdKind::Interstitial;
    Creative creative;
    std::string placement;   // rewarded videos
    std::string instanceId;  // demand-only interstitials
    bool demandOnly = false;
    float elapsed = 0;
    float length = 0;
  };
  struct Registration {
    engine::ObjectRef obj;
    std::shared_ptr<NativeAd> ad;
    Role role;
  };

  // For scenarios: the close control and the call-to-action of an ad of that kind.
  void CloseAd();
  void ClickAd(const std::string& kind);
  void after(float seconds, std::function<void()> done);
  void post(std::function<void()> event) { outbox_.push_back(std::move(event)); }
  bool filled();
  double uniform();
  AdError noAnswer();
  Creative pick(const char* kindWord);
  bool unitReady(const char* unit) const;
  void requestRewarded();
  void cover(Cover c);
  void uncover(bool finished);
  void refreshMirrors();
  std::shared_ptr<const GeneratedImage> keepImage(const std::string& name, std::shared_ptr<const GeneratedImage> img);
  // A product's native picture and the AdChoices logo, made once for every ad that shows
  // them, each behind a handle of the asking ad's own.
  static std::shared_ptr<const GeneratedImage> nativePicture(int product, int index);
  static std::shared_ptr<const GeneratedImage> adChoicesPicture();
  void openLink(const std::string& link);

  MediationEvents events_;
  std::uint64_t rng_ = 1;
  std::uint64_t serials_ = 0;
  std::uint64_t timerSeq_ = 0;
  std::vector<Timer> timers_;
  std::vector<std::function<void()>> outbox_;
  bool appPaused_ = false;
  bool clientSideCallbacks_ = false;
  bool refusedLogged_ = false;
  std::string userId_;
  std::set<std::string> units_;

  Slot banner_;
  bool bannerLoaded_ = false;
  bool bannerVisible_ = false;
  BannerSize bannerSize_ = BannerSize::Standard;
  BannerPosition bannerPosition_ = BannerPosition::Top;
  Slot interstitial_;
  std::map<std::string, Slot> demandOnly_;
  bool rewardedAvailable_ = false;
  bool rewardedLoading_ = false;
  bool hasCover_ = false;
  Cover cover_;

  std::vector<Registration> registrations_;
  mutable std::map<std::string, std::weak_ptr<const GeneratedImage>> images_;
};

// Sits on an object registered with a native ad and hears its clicks.
class NativeAdTrigger : public engine::Component {
 public:
  void Click();
  static void describe(engine::Kind<NativeAdTrigger>& k);
};

// For checks: whether an ad of that kind ("banner", "interstitial", "rewarded", "native")
// is on screen in the running world.
bool isShown(const std::string& kind);

// For checks: how many native-ad pictures have been drawn in this process so far.
std::size_t nativePicturesMade();

}  // namespace sdk
