#pragma once
// The persistent ad manager: the first instance survives scene loads and sets the
// ad-mediation SDK up again after every one; it shows interstitials behind a short loading
// cover and turns a paid-out rewarded video into the reward of its placement.
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "sdk/Mediation.h"

namespace game {

class AdMediationManager : public engine::Component {
 public:
  // From the build's configuration ("adAppKey", BUSGAME_AD_APP_KEY), read when the first
  // manager is created.
  static std::string appKey;
  static std::string INTERSTITIAL_INSTANCE_ID;
  // The surviving instance; a Ref so that a torn-down world leaves no dangling slot.
  static engine::Ref<AdMediationManager> instance;
  engine::ObjectRef loadingBg;
  static bool ispause;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // The engine tells live components of every scene load, which is what subscribing while
  // enabled and unsubscribing while disabled amounts to.
  void OnSceneLoaded(const std::string& scene) override;
  void OnApplicationPause(bool paused) override;

  void ShowInterstitial();
  void LoadInterstitial();
  bool IsInterstitialReady();
  void ShowRewardedVideo(const std::string& placementInfo);
  bool isRewardedVideoAvailable();
  void ShowBanner();
  void HideBanner();
  void DestroyBanner();
  void LoadDemandOnlyInterstitial();
  void ShowDemandOnlyInterstitial();

  static void describe(engine::Kind<AdMediationManager>& k);

 private:
  bool isInstance() const { return instance.get() == this; }
  void OnLevelFinishedLoading(const std::string& scene, int mode);
  void EventsIntitialized();
  void ShowAdAfterLoading();
  void deactivateloading();

  void BannerAdLoadedEvent();
  void BannerAdLoadFailedEvent(const sdk::AdError& error);
  void BannerAdClickedEvent();
  void BannerAdScreenPresentedEvent();
  void BannerAdScreenDismissedEvent();
  void BannerAdLeftApplicationEvent();
  void InterstitialAdReadyEvent();
  void InterstitialAdLoadFailedEvent(const sdk::AdError& error);
  void InterstitialAdShowSucceededEvent();
  void InterstitialAdShowFailedEvent(const sdk::AdError& error);
  void InterstitialAdClickedEvent();
  void InterstitialAdOpenedEvent();
  void InterstitialAdClosedEvent();
  void InterstitialAdReadyDemandOnlyEvent(const std::string& instanceId);
  void InterstitialAdLoadFailedDemandOnlyEvent(const std::string& instanceId, const sdk::AdError& error);
  void InterstitialAdShowFailedDemandOnlyEvent(const std::string& instanceId, const sdk::AdError& error);
  void InterstitialAdClickedDemandOnlyEvent(const std::string& instanceId);
  void InterstitialAdOpenedDemandOnlyEvent(const std::string& instanceId);
  void InterstitialAdClosedDemandOnlyEvent(const std::string& instanceId);
  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdStartedEvent();
  void RewardedVideoAdEndedEvent();
  void RewardedVideoAdRewardedEvent(const sdk::Placement& placement);
  void RewardedVideoAdShowFailedEvent(const sdk::AdError& error);

  // The garage asks every frame; the log hears only when the answer changes.
  std::optional<bool> lastAvailable_;
};

}  // namespace game
