#include "game/missions/FailZone.h"

#include <cmath>

#include "engine/Registry.h"
#include "engine/World.h"
#include "game/progress/GameplayScript.h"

namespace game {

void FailReason::describe(engine::Kind<FailReason>& k) { k.field("reason", &FailReason::reason); }

bool WarningZone::contains(const engine::Vec3& p) const {
  const engine::Vec3 local = transform().inverseTransformPoint(p);
  return std::abs(local.x) <= size.x / 2 && std::abs(local.z) <= size.y / 2;
}

void WarningZone::Update() {
  const engine::SceneObject* player = FindWithTag("Player");
  const bool inside = player != nullptr && !GameplayScript::isGameComplete && contains(player->transform().position());
  if (inside != showing_) show(inside);
}

void WarningZone::OnDisable() {
  if (showing_) show(false);
}

void WarningZone::show(bool on) {
  showing_ = on;
  engine::SceneObject* o = world().findPath(text);
  if (o == nullptr) return;  // a level without the HUD text warns nobody, and that is all
  if (on)
    if (auto* t = o->GetComponentInChildren<engine::Text>(true)) t->text = message;
  o->SetActive(on);
}

void WarningZone::describe(engine::Kind<WarningZone>& k) {
  k.field("message", &WarningZone::message)
      .field("size", &WarningZone::size)
      .field("text", &WarningZone::text)
      .state("showing", &WarningZone::showing_);
}

}  // namespace game
