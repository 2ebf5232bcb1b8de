/*
 * Registers the two ad components by name along with three statics of the manager. The instance is
 * exposed through a lambda that reads the Ref when called, while the other two are passed by
 * address.
 */
#include "game/ads/AdKinds.h"

#include "engine/Registry.h"
#include "game/ads/AdMediationManager.h"
#include "game/ads/NativeAdsScript.h"

namespace game {

void registerAdKinds(engine::Registry& r) {
  r.add<AdMediationManager>("AdMediationManager");
  r.add<NativeAdsScript>("NativeAdsScript");
  r.addStaticObject("AdMediationManager.instance", [] { return AdMediationManager::instance.object(); });
  r.addStatic("AdMediationManager.ispause", &AdMediationManager::ispause);
  r.addStatic("AdMediationManager.INTERSTITIAL_INSTANCE_ID", &AdMediationManager::INTERSTITIAL_INSTANCE_ID);
}

}  // namespace game
