/*
 * Makes the ad network and the native-ad click trigger known to the engine by kind name, and
 * exposes the network's settings to scenarios by key.
 */
#include "sdk/SdkKinds.h"

#include "engine/Registry.h"
#include "sdk/AdNetwork.h"

namespace sdk {

void registerSdkKinds() {
  engine::Registry& r = engine::Registry::instance();
  r.add<AdNetwork>("AdNetwork");
  r.add<NativeAdTrigger>("NativeAdTrigger");
  // Scenarios tune the network as BUSGAME_ADS does: {"set": {"AdNetwork.fill": 0}}.
  NetworkSettings& s = NetworkSettings::active();
  // The registry gets addresses inside the shared settings object, not copies of its values.
  r.addStatic("AdNetwork.fill", &s.fill);
  r.addStatic("AdNetwork.latency", &s.latency);
  r.addStatic("AdNetwork.video", &s.video);
  r.addStatic("AdNetwork.timeout", &s.timeout);
  r.addStatic("AdNetwork.retry", &s.retry);
  r.addStatic("AdNetwork.images", &s.images);
  r.addStatic("AdNetwork.offline", &s.offline);
}

}  // namespace sdk
