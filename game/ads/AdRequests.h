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
void showNativeAd();
void hideNativeAd();

}  // namespace game::ads
