#pragma once
// The persistent ad manager: the first instance survives scene loads.
#include <string>

#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class AdMediationManager : public engine::Component {
 public:
  // The surviving instance; a Ref so that a torn-down world leaves no dangling slot.
  static engine::Ref<AdMediationManager> instance;
  static bool ispause;
  void Awake() override;
  void OnDestroy() override;
  void ShowInterstitial();
  void ShowRewardedVideo(const std::string& placement);
  static void describe(engine::Kind<AdMediationManager>& k);
};

}  // namespace game
