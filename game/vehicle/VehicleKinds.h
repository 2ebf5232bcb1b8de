#pragma once

namespace engine {
class Registry;
}

namespace game {
// This folder's component kinds and the process-wide flags their classes own.
void registerVehicleKinds(engine::Registry& r);
}  // namespace game
