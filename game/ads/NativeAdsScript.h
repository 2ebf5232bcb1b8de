#pragma once
#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class NativeAdsScript : public engine::Component {
 public:
  void ShowNativeAd();
  void HideNativeAd();
  static void describe(engine::Kind<NativeAdsScript>& k);
};

}  // namespace game
