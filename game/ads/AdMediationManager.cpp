#include "game/ads/AdMediationManager.h"

#include <cstdlib>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "game/Lookup.h"
#include "game/menus/BusSelectionScriptNew.h"
#include "game/progress/GameplayScript.h"

namespace game {

using engine::Log;
using sdk::Mediation;

std::string AdMediationManager::appKey;
std::string AdMediationManager::INTERSTITIAL_INSTANCE_ID;
engine::Ref<AdMediationManager> AdMediationManager::instance;
// ShowInterstitial clears this when it finds it set, so one setting affects one request.
bool AdMediationManager::ispause = false;

namespace {

const char* const kEngineVersion = "busgame engine 1";

// The key is a build setting; the warning says where it was looked for, never what it holds.
std::string readAppKey() {
  std::string key = engine::Config::instance().get("adAppKey");
  const char* env = std::getenv("BUSGAME_AD_APP_KEY");
  // The key itself comes from Config; the variable is read here only to name the source in the
  // warning. A variable that is set but empty counts as absent.
  const std::string where = env && *env ? "BUSGAME_AD_APP_KEY" : "\"adAppKey\" of the configuration file";
  // Neither warning changes the key: an empty or malformed one is still returned and later passed
  // to Mediation::init.
  if (key.empty())
    Log::Warning(
        "ad mediation: no app key (set \"adAppKey\" in config/game.json or BUSGAME_AD_APP_KEY); the game "
        "runs without ads");
  else if (!sdk::validAppKey(key))
    Log::Warning("ad mediation: the app key in " + where +
                 " is not 8 lowercase hexadecimal characters; the game runs without ads");
  return key;
}

std::string describeError(const sdk::AdError& e) {
  return "code: " + std::to_string(e.code) + ", description: " + e.description;
}

}  // namespace

void AdMediationManager::Awake() {
  // A surplus manager leaves before it can touch instance or appKey, so the first one keeps both.
  // An empty Ref fails the first test and lets this object claim the slot.
  if (instance && instance.get() != this) {
    Destroy(gameObject());
    return;
  }
  instance = this;
  // Without this the manager would go away with its scene, and the next scene would have to supply
  // a new one.
  DontDestroyOnLoad(gameObject());
  appKey = readAppKey();
}

void AdMediationManager::Start() {
  if (!isInstance()) return;
  Log::Info("ad manager started");
}

void AdMediationManager::OnDestroy() {
  // A surplus manager is destroyed too and must not empty the slot of the surviving one. Once the
  // survivor clears it, a later Awake can claim it.
  if (isInstance()) instance.reset();
}

void AdMediationManager::OnSceneLoaded(const std::string& scene) {
  // A surplus manager is still live until the end of its first frame; it must not set the SDK up.
  if (!isInstance()) return;
  OnLevelFinishedLoading(scene, 0);
}

void AdMediationManager::OnLevelFinishedLoading(const std::string& scene, int /*mode*/) {
  EventsIntitialized();
  Log::Info("ad manager: scene loaded");
  Log::Info("Level Loaded: " + scene);
}

// Runs on every scene load of the surviving manager, so the SDK calls below repeat each time. It
// relies on Awake having filled appKey.
void AdMediationManager::EventsIntitialized() {
  Mediation::setClientSideCallbacks(true);
  Log::Info("ad mediation advertiser id: " + Mediation::advertiserId());
  Log::Info("ad mediation: validating the integration");
  Mediation::validateIntegration();
  Log::Info(std::string("engine version: ") + kEngineVersion);

  // The SDK keeps a handler once however often it is subscribed, so every scene load may do this.
  using M = AdMediationManager;
  sdk::MediationEvents& ev = Mediation::events();
  // Handlers are attached before init and the load calls, so an event raised during those calls
  // already has a listener.
  ev.bannerLoaded.subscribe(*this, &M::BannerAdLoadedEvent);
  ev.bannerLoadFailed.subscribe(*this, &M::BannerAdLoadFailedEvent);
  ev.bannerClicked.subscribe(*this, &M::BannerAdClickedEvent);
  ev.bannerScreenPresented.subscribe(*this, &M::BannerAdScreenPresentedEvent);
  ev.bannerScreenDismissed.subscribe(*this, &M::BannerAdScreenDismissedEvent);
  ev.bannerLeftApplication.subscribe(*this, &M::BannerAdLeftApplicationEvent);
  ev.interstitialReady.subscribe(*this, &M::InterstitialAdReadyEvent);
  ev.interstitialLoadFailed.subscribe(*this, &M::InterstitialAdLoadFailedEvent);
  ev.interstitialShowSucceeded.subscribe(*this, &M::InterstitialAdShowSucceededEvent);
  ev.interstitialShowFailed.subscribe(*this, &M::InterstitialAdShowFailedEvent);
  ev.interstitialClicked.subscribe(*this, &M::InterstitialAdClickedEvent);
  ev.interstitialOpened.subscribe(*this, &M::InterstitialAdOpenedEvent);
  ev.interstitialClosed.subscribe(*this, &M::InterstitialAdClosedEvent);
  ev.demandOnlyReady.subscribe(*this, &M::InterstitialAdReadyDemandOnlyEvent);
  ev.demandOnlyLoadFailed.subscribe(*this, &M::InterstitialAdLoadFailedDemandOnlyEvent);
  ev.demandOnlyShowFailed.subscribe(*this, &M::InterstitialAdShowFailedDemandOnlyEvent);
  ev.demandOnlyClicked.subscribe(*this, &M::InterstitialAdClickedDemandOnlyEvent);
  ev.demandOnlyOpened.subscribe(*this, &M::InterstitialAdOpenedDemandOnlyEvent);
  ev.demandOnlyClosed.subscribe(*this, &M::InterstitialAdClosedDemandOnlyEvent);
  ev.rewardedOpened.subscribe(*this, &M::RewardedVideoAdOpenedEvent);
  ev.rewardedClosed.subscribe(*this, &M::RewardedVideoAdClosedEvent);
  ev.rewardedAvailabilityChanged.subscribe(*this, &M::RewardedVideoAvailabilityChangedEvent);
  ev.rewardedStarted.subscribe(*this, &M::RewardedVideoAdStartedEvent);
  ev.rewardedEnded.subscribe(*this, &M::RewardedVideoAdEndedEvent);
  ev.rewardedRewarded.subscribe(*this, &M::RewardedVideoAdRewardedEvent);
  ev.rewardedShowFailed.subscribe(*this, &M::RewardedVideoAdShowFailedEvent);

  Log::Info("ad mediation: initialising");
  Mediation::setUserId("uniqueUserId");
  Mediation::validateIntegration();
  // Lists the ad units in use. Banner and interstitial are then requested explicitly, while no
  // load call for rewarded video is made here.
  Mediation::init(appKey, {sdk::units::kRewardedVideo, sdk::units::kInterstitial, sdk::units::kBanner});
  Mediation::loadBanner(sdk::BannerSize::Standard, sdk::BannerPosition::Top);
  // Loading ahead gives the first ShowInterstitial a chance to find an ad ready.
  LoadInterstitial();
}

void AdMediationManager::OnApplicationPause(bool paused) {
  if (!isInstance()) return;
  Log::Info(std::string("OnApplicationPause: ") + (paused ? "True" : "False"));
  // Both directions are forwarded: true on pausing, false on resuming.
  Mediation::onApplicationPause(paused);
}

void AdMediationManager::ShowInterstitial() {
  if (ispause) {
    // The pause button freezes the game first; the ad has to come now, not after scaled delays.
    ispause = false;
    // This path shows no cover, so there is none to take down afterwards.
    ShowAdAfterLoading();
    return;
  }
  // The cover goes up at 0 s, the ad is tried at 1.5 s and the cover comes down at 1.7 s, so it is
  // still in place when the ad is requested. Removal has its own Invoke and therefore happens even
  // when no ad is shown.
  loadingBg->SetActive(true);
  // Invoke takes the method by its text name, the same name that describe lists, so a rename has
  // to change both.
  Invoke("ShowAdAfterLoading", 1.5f);
  Invoke("deactivateloading", 1.7f);
}

// Shows an interstitial only if one is ready. Otherwise this request shows nothing and starts a
// load that a later request can use. Off mobile platforms it does neither.
void AdMediationManager::ShowAdAfterLoading() {
  if (!world().platform().isMobile()) return;
  if (Mediation::isInterstitialReady()) {
    Log::Info("interstitial ready: showing it");
    Mediation::showInterstitial();
    // Requests the next interstitial two seconds after this one is shown, so that a later call can
    // find one ready.
    Invoke("LoadInterstitial", 2);
  } else {
    Log::Info("no interstitial ready: loading one");
    LoadInterstitial();
  }
}

void AdMediationManager::deactivateloading() { loadingBg->SetActive(false); }

void AdMediationManager::LoadInterstitial() {
  Log::Info("loading an interstitial");
  Mediation::loadInterstitial();
}

bool AdMediationManager::IsInterstitialReady() { return Mediation::isInterstitialReady(); }

// The reward handler tells placements apart by name, so a placement meant to pay out must use one
// of the names it compares.
void AdMediationManager::ShowRewardedVideo(const std::string& placementInfo) {
  Log::Info("rewarded video requested: " + placementInfo);
  Mediation::showRewardedVideo(placementInfo);
}

bool AdMediationManager::isRewardedVideoAvailable() {
  const bool available = Mediation::isRewardedVideoAvailable();
  // lastAvailable_ starts empty, and an empty optional differs from both true and false, so the
  // first answer is logged too. The answers false, false, true log the first and the third.
  if (lastAvailable_ != available)
    Log::Info(std::string("rewarded video available: ") + (available ? "True" : "False"));
  lastAvailable_ = available;
  return available;
}

void AdMediationManager::ShowBanner() {
  Log::Info("showing the banner");
  Mediation::displayBanner();
}

void AdMediationManager::HideBanner() {
  Log::Info("hiding the banner");
  Mediation::hideBanner();
}

// The only banner load in this class is in EventsIntitialized, so after this call the manager
// requests another at the next scene load.
void AdMediationManager::DestroyBanner() {
  Log::Info("destroying the banner");
  Mediation::destroyBanner();
}

void AdMediationManager::LoadDemandOnlyInterstitial() {
  Log::Info("loading a demand-only interstitial");
  // Demand-only calls name the ad instance they concern, and their events carry an instance id
  // back.
  Mediation::loadDemandOnlyInterstitial(INTERSTITIAL_INSTANCE_ID);
}

void AdMediationManager::ShowDemandOnlyInterstitial() {
  Log::Info("demand-only interstitial requested");
  if (!Mediation::isDemandOnlyInterstitialReady(INTERSTITIAL_INSTANCE_ID))
    Log::Info("demand-only interstitial not ready");
}

// ---------------------------------------------------------------- SDK events

void AdMediationManager::BannerAdLoadedEvent() { Log::Info("BannerAdLoadedEvent"); }
void AdMediationManager::BannerAdLoadFailedEvent(const sdk::AdError& error) {
  Log::Info("BannerAdLoadFailedEvent, " + describeError(error));
}
void AdMediationManager::BannerAdClickedEvent() { Log::Info("BannerAdClickedEvent"); }
void AdMediationManager::BannerAdScreenPresentedEvent() { Log::Info("BannerAdScreenPresentedEvent"); }
void AdMediationManager::BannerAdScreenDismissedEvent() { Log::Info("BannerAdScreenDismissedEvent"); }
void AdMediationManager::BannerAdLeftApplicationEvent() { Log::Info("BannerAdLeftApplicationEvent"); }

void AdMediationManager::InterstitialAdReadyEvent() { Log::Info("InterstitialAdReadyEvent"); }
// There is no retry here. The next attempt comes from ShowAdAfterLoading when it finds nothing
// ready, or from the next scene load.
void AdMediationManager::InterstitialAdLoadFailedEvent(const sdk::AdError& error) {
  Log::Info("InterstitialAdLoadFailedEvent, " + describeError(error));
}
void AdMediationManager::InterstitialAdShowSucceededEvent() { Log::Info("InterstitialAdShowSucceededEvent"); }
// ShowAdAfterLoading has already scheduled the following load, so a failed show needs no reload
// from here.
void AdMediationManager::InterstitialAdShowFailedEvent(const sdk::AdError& error) {
  Log::Info("InterstitialAdShowFailedEvent, " + describeError(error));
}
void AdMediationManager::InterstitialAdClickedEvent() { Log::Info("InterstitialAdClickedEvent"); }
void AdMediationManager::InterstitialAdOpenedEvent() { Log::Info("InterstitialAdOpenedEvent"); }
void AdMediationManager::InterstitialAdClosedEvent() { Log::Info("InterstitialAdClosedEvent"); }

void AdMediationManager::InterstitialAdReadyDemandOnlyEvent(const std::string& instanceId) {
  Log::Info("InterstitialAdReadyDemandOnlyEvent, instance: " + instanceId);
}
void AdMediationManager::InterstitialAdLoadFailedDemandOnlyEvent(const std::string& instanceId,
                                                                 const sdk::AdError& error) {
  Log::Info("InterstitialAdLoadFailedDemandOnlyEvent, instance: " + instanceId + ", " + describeError(error));
}
void AdMediationManager::InterstitialAdShowFailedDemandOnlyEvent(const std::string& instanceId,
                                                                 const sdk::AdError& error) {
  Log::Info("InterstitialAdShowFailedDemandOnlyEvent, instance: " + instanceId + ", " + describeError(error));
}
void AdMediationManager::InterstitialAdClickedDemandOnlyEvent(const std::string& instanceId) {
  Log::Info("InterstitialAdClickedDemandOnlyEvent, instance: " + instanceId);
}
void AdMediationManager::InterstitialAdOpenedDemandOnlyEvent(const std::string& instanceId) {
  Log::Info("InterstitialAdOpenedDemandOnlyEvent, instance: " + instanceId);
}
void AdMediationManager::InterstitialAdClosedDemandOnlyEvent(const std::string& instanceId) {
  Log::Info("InterstitialAdClosedDemandOnlyEvent, instance: " + instanceId);
}

// These handlers are subscribed but do nothing: the reward is paid in
// RewardedVideoAdRewardedEvent, not on closing or ending, and availability is polled through
// isRewardedVideoAvailable.
void AdMediationManager::RewardedVideoAdOpenedEvent() {}
void AdMediationManager::RewardedVideoAdClosedEvent() {}
void AdMediationManager::RewardedVideoAvailabilityChangedEvent(bool /*available*/) {}
void AdMediationManager::RewardedVideoAdStartedEvent() {}
void AdMediationManager::RewardedVideoAdEndedEvent() {}
void AdMediationManager::RewardedVideoAdShowFailedEvent(const sdk::AdError& /*error*/) {}

// Pays out a rewarded video. "BusSelection" goes to the garage and "GamePlay" to the revive; the
// match is exact and case-sensitive, and other names are only logged. If the target component is
// not in the scene, withInstance skips the call and the reward is not kept for later.
void AdMediationManager::RewardedVideoAdRewardedEvent(const sdk::Placement& placement) {
  Log::Info("RewardedVideoAdRewardedEvent, placement: " + placement.name);
  if (placement.name == "BusSelection") {
    withInstance<BusSelectionScriptNew>("BusSelectionScriptNew", "RewardGive()",
                                        [](BusSelectionScriptNew& garage) { garage.RewardGive(); });
  } else if (placement.name == "GamePlay") {
    withInstance<GameplayScript>("GameplayScript", "reviveButtonPressed()",
                                 [](GameplayScript& g) { g.reviveButtonPressed(); });
  }
}

// Registers the cover object and the operations by name. Private methods can be listed because
// this is a member of the class.
void AdMediationManager::describe(engine::Kind<AdMediationManager>& k) {
  using M = AdMediationManager;
  k.field("loadingBg", &M::loadingBg)
      .op("ShowInterstitial", &M::ShowInterstitial)
      .op("ShowAdAfterLoading", &M::ShowAdAfterLoading)
      .op("deactivateloading", &M::deactivateloading)
      .op("LoadInterstitial", &M::LoadInterstitial)
      .op("ShowRewardedVideo", &M::ShowRewardedVideo)
      .op("ShowBanner", &M::ShowBanner)
      .op("HideBanner", &M::HideBanner)
      .op("DestroyBanner", &M::DestroyBanner)
      .op("LoadDemandOnlyInterstitial", &M::LoadDemandOnlyInterstitial)
      .op("ShowDemandOnlyInterstitial", &M::ShowDemandOnlyInterstitial);
}

}  // namespace game
