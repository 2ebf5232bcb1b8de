/*
 * Builds the store link from the package identifier; the link is empty until init() runs.
 */
#include "game/progress/GameConstant.h"

#include "engine/Platform.h"

namespace game {

std::string GameConstant::rateUsLink;

void GameConstant::init() { rateUsLink = "market://details?id=" + engine::Platform().packageId(); }

}  // namespace game
