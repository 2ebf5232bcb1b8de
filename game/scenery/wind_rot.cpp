#include "game/scenery/wind_rot.h"

#include "engine/Registry.h"

namespace game {

void wind_rot::Update() { transform().rotate({0, 1, 0}, 0.05f); }

void wind_rot::describe(engine::Kind<wind_rot>&) {}

}  // namespace game
