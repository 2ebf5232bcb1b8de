#include "game/ads/AdMediationManager.h"

#include "engine/Log.h"

namespace game {

engine::Ref<AdMediationManager> AdMediationManager::instance;
bool AdMediationManager::ispause = false;

void AdMediationManager::Awake() {
  if (instance && instance.get() != this) {
    Destroy(gameObject());
    return;
  }
  instance = this;
  DontDestroyOnLoad(gameObject());
}

void AdMediationManager::OnDestroy() {
  if (instance.get() == this) instance.reset();
}

void AdMediationManager::ShowInterstitial() { engine::Log::Info("interstitial requested"); }

void AdMediationManager::ShowRewardedVideo(const std::string& placement) {
  engine::Log::Info("rewarded video requested: " + placement);
}

void AdMediationManager::describe(engine::Kind<AdMediationManager>& k) {
  k.op("ShowInterstitial", &AdMediationManager::ShowInterstitial)
      .op("ShowRewardedVideo", &AdMediationManager::ShowRewardedVideo);
}

}  // namespace game
