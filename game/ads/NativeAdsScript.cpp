#include "game/ads/NativeAdsScript.h"

#include "engine/Log.h"

namespace game {

void NativeAdsScript::ShowNativeAd() { engine::Log::Info("native ad requested"); }
void NativeAdsScript::HideNativeAd() { engine::Log::Info("native ad hidden"); }

void NativeAdsScript::describe(engine::Kind<NativeAdsScript>& k) {
  k.op("ShowNativeAd", &NativeAdsScript::ShowNativeAd).op("HideNativeAd", &NativeAdsScript::HideNativeAd);
}

}  // namespace game
