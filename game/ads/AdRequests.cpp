/*
 * Lets game code ask for ads without holding the manager or the native-ad panel. Requests go
 * through withInstance to the current world and return nothing, so a caller cannot tell whether
 * one was skipped; the two queries use the world they are given.
 */
#include "game/ads/AdRequests.h"

#include "engine/World.h"
#include "game/Lookup.h"
#include "game/ads/AdMediationManager.h"
#include "game/ads/NativeAdsScript.h"
#include "sdk/AdNetwork.h"

namespace game::ads {

void requestInterstitial() {
  withInstance<AdMediationManager>("AdMediationManager", "ShowInterstitial()",
                                   [](AdMediationManager& m) { m.ShowInterstitial(); });
}

void requestRewardedVideo(const std::string& placement) {
  // Capturing placement by reference works because withInstance runs the lambda before it returns.
  withInstance<AdMediationManager>("AdMediationManager", "ShowRewardedVideo()",
                                   [&](AdMediationManager& m) { m.ShowRewardedVideo(placement); });
}

bool rewardedVideoAvailable(const engine::World& world) {
  // With no manager, the short-circuit below answers false without calling the SDK.
  AdMediationManager* m = world.findObjectOfType<AdMediationManager>();
  return m != nullptr && m->isRewardedVideoAvailable();
}

bool fullScreenAdShowing(const engine::World& world) {
  const sdk::AdNetwork* net = sdk::AdNetwork::find(world);
  // A world without an ad network counts as showing no ad.
  return net != nullptr && !net->fullScreen.empty();
}

void showNativeAd() {
  withInstance<NativeAdsScript>("NativeAdsScript", "ShowNativeAd()", [](NativeAdsScript& n) { n.ShowNativeAd(); });
}

void hideNativeAd() {
  withInstance<NativeAdsScript>("NativeAdsScript", "HideNativeAd()", [](NativeAdsScript& n) { n.HideNativeAd(); });
}

}  // namespace game::ads
