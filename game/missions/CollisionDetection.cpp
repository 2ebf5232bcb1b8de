#include "game/missions/CollisionDetection.h"

#include "engine/Log.h"
#include "engine/Registry.h"

namespace game {

void CollisionDetection::OnCollisionEnter(engine::Collision&) { engine::Log::Info("Colliding"); }

void CollisionDetection::describe(engine::Kind<CollisionDetection>&) {}

}  // namespace game
