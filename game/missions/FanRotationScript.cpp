#include "game/missions/FanRotationScript.h"

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/Collider.h"
#include "game/missions/StuntFinalPosition.h"

namespace game {

using engine::Log;

void FanRotationScript::Awake() { authoredTag_ = gameObject().tag; }

void FanRotationScript::Update() {
  engine::Transform& t = transform();
  t.rotateAround(t.position(), t.right(), time().deltaTime / 3 * 90);
}

void FanRotationScript::OnCollisionEnter(engine::Collision& collision) {
  if (!isPlayerVehicle(collision.collider())) return;
  Log::Info(collision.gameObject().tag);
  Log::Info(gameObject().tag);
  gameObject().tag = "Untagged";
  Invoke("ActiveHurdlesTag", 3);
}

void FanRotationScript::ActiveHurdlesTag() {
  // The fan takes back the tag it was authored with, so that a fan placed as a "Hurdle"
  // counts as a smash again.
  gameObject().tag = authoredTag_;
}

void FanRotationScript::describe(engine::Kind<FanRotationScript>& k) {
  k.op("ActiveHurdlesTag", &FanRotationScript::ActiveHurdlesTag);
}

}  // namespace game
