#pragma once
// The game's requests to the ad manager and the native-ad panel. Both are found at the
// moment of the call, and a scene without them skips the request with a debug line.
#include <string>

namespace engine {
class World;
}

namespace game::ads {

void requestInterstitial();
void requestRewardedVideo(const std::string& placement);
// Asked every frame by the garage: no lookup miss is logged, and no manager means no video.
bool rewardedVideoAvailable(const engine::World& world);
// An interstitial or a rewarded video covers the screen: the back key is the ad's.
bool fullScreenAdShowing(const engine::World& world);
void showNativeAd();
void hideNativeAd();

}  // namespace game::ads
