#pragma once

namespace engine {
class Registry;
}

namespace game {
// This folder's component kinds: moving obstacles, rotating props, lights and flames.
void registerSceneryKinds(engine::Registry& r);
}  // namespace game
