#pragma once
// The ad-mediation SDK as the game calls it: initialisation with an app key and ad units,
// a top banner, interstitials, demand-only interstitials, rewarded videos under placement
// names, app-pause forwarding and event subscriptions. Behind it sits the local ad network
// of the running world (AdNetwork.h); every event arrives on the game's main loop.
#include <string>
#include <vector>

#include "sdk/Event.h"

namespace sdk {

// Failure codes of the local network; every error carries one of these and its description.
enum ErrorCode : int {
  kMissingUnitId = 501,
  kNotInitialised = 508,
  kNoFill = 509,
  kNothingToShow = 510,
  kNoConnection = 520,
  kScreenBusy = 524,
};

struct AdError {
  int code = 0;
  std::string description;
};
// The error for `code`, its description followed by `detail` when one is given.
AdError errorOf(int code, const std::string& detail = "");

struct Placement {
  std::string name;
  std::string rewardName = "Reward";
  int rewardAmount = 1;
};

// The ad units named at initialisation.
namespace units {
inline constexpr const char* kRewardedVideo = "rewardedvideo";
inline constexpr const char* kInterstitial = "interstitial";
inline constexpr const char* kBanner = "banner";
}  // namespace units

enum class BannerSize { Standard, Large, Rectangle };
enum class BannerPosition { Top, Bottom };

struct MediationEvents {
  Event<> bannerLoaded{"banner loaded"};
  Event<const AdError&> bannerLoadFailed{"banner load failed"};
  Event<> bannerClicked{"banner clicked"};
  Event<> bannerScreenPresented{"banner screen presented"};
  Event<> bannerScreenDismissed{"banner screen dismissed"};
  Event<> bannerLeftApplication{"banner left application"};

  Event<> interstitialReady{"interstitial ready"};
  Event<const AdError&> interstitialLoadFailed{"interstitial load failed"};
  Event<> interstitialShowSucceeded{"interstitial show succeeded"};
  Event<const AdError&> interstitialShowFailed{"interstitial show failed"};
  Event<> interstitialClicked{"interstitial clicked"};
  Event<> interstitialOpened{"interstitial opened"};
  Event<> interstitialClosed{"interstitial closed"};

  Event<const std::string&> demandOnlyReady{"demand-only interstitial ready"};
  Event<const std::string&, const AdError&> demandOnlyLoadFailed{"demand-only interstitial load failed"};
  Event<const std::string&, const AdError&> demandOnlyShowFailed{"demand-only interstitial show failed"};
  Event<const std::string&> demandOnlyClicked{"demand-only interstitial clicked"};
  Event<const std::string&> demandOnlyOpened{"demand-only interstitial opened"};
  Event<const std::string&> demandOnlyClosed{"demand-only interstitial closed"};

  Event<> rewardedOpened{"rewarded video opened"};
  Event<> rewardedClosed{"rewarded video closed"};
  Event<bool> rewardedAvailabilityChanged{"rewarded video availability changed"};
  Event<> rewardedStarted{"rewarded video started"};
  Event<> rewardedEnded{"rewarded video ended"};
  Event<const Placement&> rewardedRewarded{"rewarded video rewarded"};
  Event<const AdError&> rewardedShowFailed{"rewarded video show failed"};
};

// Calls reach the running world's network, which is created on first use.
class Mediation {
 public:
  // With client-side callbacks the reward event is raised on the device when a video completes.
  static void setClientSideCallbacks(bool on);
  static std::string advertiserId();
  // Diagnostics: writes what the integration looks like.
  static void validateIntegration();
  static void setUserId(const std::string& id);
  // A malformed app key leaves the SDK uninitialised: every later request fails with 508.
  // Calling it again is harmless.
  static void init(const std::string& appKey, const std::vector<std::string>& adUnits);

  static void loadBanner(BannerSize size, BannerPosition position);
  static void displayBanner();
  static void hideBanner();
  static void destroyBanner();

  static void loadInterstitial();
  static bool isInterstitialReady();
  static void showInterstitial();

  static void loadDemandOnlyInterstitial(const std::string& instanceId);
  static bool isDemandOnlyInterstitialReady(const std::string& instanceId);
  static void showDemandOnlyInterstitial(const std::string& instanceId);

  static void showRewardedVideo(const std::string& placement);
  static bool isRewardedVideoAvailable();

  static void onApplicationPause(bool paused);
  static MediationEvents& events();
};

// Whether the ad-mediation app key has the form the networks hand out: 8 lowercase hex digits.
bool validAppKey(const std::string& key);

}  // namespace sdk
