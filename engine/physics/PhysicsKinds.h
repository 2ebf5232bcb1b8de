#pragma once

namespace engine {
// The physics component kinds (Rigidbody and the colliders). Called once at start-up; a
// second call does nothing.
void registerPhysicsKinds();
}  // namespace engine
