#include "game/menus/BackKey.h"

#include "engine/Input.h"
#include "engine/Registry.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace game {

const engine::World* BackKey::tookWorld_ = nullptr;
long long BackKey::tookFrame_ = -1;

void BackKey::Update() {
  if (!input().GetKeyUp("Escape")) return;
  for (const engine::ObjectRef& o : unlessShown)
    if (o && o->activeInHierarchy()) return;
  // One press, one step back: a dialog closed by this press does not let a second BackKey
  // (or the pause menu) act on the same press.
  if (tookThisFrame(world())) return;
  tookWorld_ = &world();
  tookFrame_ = world().time().frameCount;
  for (const engine::UIBinding& b : onBack) b.invoke();
}

bool BackKey::tookThisFrame(engine::World& world) {
  return tookWorld_ == &world && tookFrame_ == world.time().frameCount;
}

void BackKey::describe(engine::Kind<BackKey>& k) {
  k.field("onBack", &BackKey::onBack).field("unlessShown", &BackKey::unlessShown);
}

}  // namespace game
