#include "game/cameras/RealCamera.h"

namespace game {

bool RealCamera::righLong = false;

void RealCamera::describe(engine::Kind<RealCamera>&) {}

}  // namespace game
