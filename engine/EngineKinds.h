#pragma once

namespace engine {
// The engine's own component kinds (UI, audio, animation). Called once at start-up.
void registerEngineKinds();
}  // namespace engine
