#pragma once

namespace engine {
// The scene-side render kinds (Camera, MeshRenderer, Light, LensFlare, Sky). Called once at
// start-up, beside registerEngineKinds(); a second call changes nothing.
void registerRenderKinds();
}  // namespace engine
