#pragma once
// The native ad panel: shown as soon as it is wanted and an ad has arrived; hiding it fetches
// the next ad, so each showing gets a fresh one when the network delivers in time.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"
#include "sdk/NativeAds.h"

namespace game {

class NativeAdsScript : public engine::Component {
 public:
  engine::Ref<engine::RawImage> body;
  engine::Ref<engine::RawImage> adchoiceImage;
  engine::Ref<engine::Text> Headlilne;
  engine::Ref<engine::Text> BodyText;
  // Its parent object is the clickable call-to-action button.
  engine::Ref<engine::Text> actionText;
  engine::ObjectRef NativeAdObj;
  bool isNativeWanttoShow = false;

  void OnEnable() override;
  void Update() override;
  void RequestNativeAd();
  void ShowNativeAd();
  void HideNativeAd();
  static void describe(engine::Kind<NativeAdsScript>& k);

 private:
  void HandleUnifiedNativeAdLoaded(sdk::NativeAdLoader& sender, const sdk::NativeAdEventArgs& args);
  void HandleNativeAdFailedToLoad(sdk::NativeAdLoader& sender, const sdk::AdFailedToLoadEventArgs& args);

  bool unifiedNativeAdLoaded = false;
  std::shared_ptr<sdk::NativeAd> nativeAd;
  std::vector<sdk::Texture2D> textures;
};

}  // namespace game
