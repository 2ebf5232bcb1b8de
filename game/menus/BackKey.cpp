#include "game/menus/BackKey.h"

#include "engine/Input.h"
#include "engine/Registry.h"

namespace game {

void BackKey::Update() {
  if (!input().GetKeyUp("Escape")) return;
  for (const engine::ObjectRef& o : unlessShown)
    if (o && o->activeInHierarchy()) return;
  for (const engine::UIBinding& b : onBack) b.invoke();
}

void BackKey::describe(engine::Kind<BackKey>& k) {
  k.field("onBack", &BackKey::onBack).field("unlessShown", &BackKey::unlessShown);
}

}  // namespace game
