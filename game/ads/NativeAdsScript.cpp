#include "game/ads/NativeAdsScript.h"

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Registry.h"

namespace game {

using engine::Log;

namespace {
// The unit id is the ad network's configuration value ("nativeAdUnitId", BUSGAME_NATIVE_AD_UNIT_ID).
std::string nativeUnitId() {
  std::string id = engine::Config::instance().get("nativeAdUnitId");
  // Static, so the warning appears once per run although the id is looked up again for every
  // request.
  static bool warned = false;
  if (id.empty() && !warned) {
    warned = true;
    Log::Warning(
        "native ads: no ad unit id (set \"nativeAdUnitId\" in config/game.json or BUSGAME_NATIVE_AD_UNIT_ID); "
        "no native ad will load");
  }
  return id;
}
}  // namespace

void NativeAdsScript::OnEnable() { RequestNativeAd(); }

void NativeAdsScript::RequestNativeAd() {
  Log::Info("requesting a native ad");
  auto loader = sdk::NativeAdLoader::create(nativeUnitId(), sdk::NativeAdType::Unified);
  loader->onNativeAdLoaded.subscribe(*this, &NativeAdsScript::HandleUnifiedNativeAdLoaded);
  loader->onAdFailedToLoad.subscribe(*this, &NativeAdsScript::HandleNativeAdFailedToLoad);
  loader->loadAd(sdk::AdRequest{});
}

void NativeAdsScript::HandleUnifiedNativeAdLoaded(sdk::NativeAdLoader& /*sender*/, const sdk::NativeAdEventArgs& args) {
  Log::Info("native ad loaded");
  unifiedNativeAdLoaded = true;
  // The member shares ownership of the ad, which keeps it alive for Update until a later load
  // replaces it.
  nativeAd = args.nativeAd;
}

void NativeAdsScript::HandleNativeAdFailedToLoad(sdk::NativeAdLoader& /*sender*/,
                                                 const sdk::AdFailedToLoadEventArgs& args) {
  // No retry: the next request comes with the next hide or the next enabling.
  Log::Info("native ad failed to load: " + args.message);
}

void NativeAdsScript::Update() {
  if (!isNativeWanttoShow) {
    // Repeated every frame while the panel is unwanted, so one left active in the scene is hidden
    // too. An ad arriving meanwhile keeps its flag and is shown on the first wanted frame.
    NativeAdObj->SetActive(false);
    return;
  }
  if (!unifiedNativeAdLoaded) return;
  NativeAdObj->SetActive(true);
  Log::Info("native ad shown");
  // Lowering the flag makes the filling below run once per ad; later frames return early and leave
  // the panel up.
  unifiedNativeAdLoaded = false;
  textures = nativeAd->imageTextures();
  // An ad without images leaves the rest of the panel as it was.
  if (textures.empty()) return;
  body->texture = textures[0].name;
  Headlilne->text = nativeAd->headline();
  adchoiceImage->texture = nativeAd->adChoicesLogoTexture().name;
  if (!nativeAd->registerAdChoicesLogoObject(adchoiceImage->gameObject())) Log::Info("AdChoices logo not registered");
  BodyText->text = nativeAd->body();
  actionText->text = nativeAd->callToAction();
  engine::Transform* button = actionText->transform().parent();
  if (!nativeAd->registerCallToActionObject(engine::need(button, "a parent of actionText").gameObject()))
    Log::Info("call-to-action not registered");
}

void NativeAdsScript::ShowNativeAd() { isNativeWanttoShow = true; }

void NativeAdsScript::HideNativeAd() {
  // Hides at once instead of waiting for the next Update.
  NativeAdObj->SetActive(false);
  isNativeWanttoShow = false;
  RequestNativeAd();
}

void NativeAdsScript::describe(engine::Kind<NativeAdsScript>& k) {
  using N = NativeAdsScript;
  k.state("unifiedNativeAdLoaded", &N::unifiedNativeAdLoaded)
      .field("body", &N::body)
      .field("adchoiceImage", &N::adchoiceImage)
      .field("Headlilne", &N::Headlilne)
      .field("BodyText", &N::BodyText)
      .field("actionText", &N::actionText)
      .field("NativeAdObj", &N::NativeAdObj)
      .field("isNativeWanttoShow", &N::isNativeWanttoShow)
      .op("RequestNativeAd", &N::RequestNativeAd)
      .op("ShowNativeAd", &N::ShowNativeAd)
      .op("HideNativeAd", &N::HideNativeAd);
}

}  // namespace game
