#include "game/missions/BusDoor.h"

#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/world/Guide.h"
#include "game/missions/ExitCarScript.h"
#include "game/progress/GameplayScript.h"

namespace game {

BusDoor* BusDoor::ofSelectedBus(const engine::World& world) {
  const engine::SceneObject* bus = GameplayScript::SelectedVehicleCar.get();
  if (bus == nullptr) return nullptr;
  for (BusDoor* d : world.findObjectsOfType<BusDoor>())
    if (d->vehicle.get() == bus) return d;
  return nullptr;
}

bool BusDoor::within(const engine::Vec3& p) const {
  const engine::Vec3 at = transform().position();
  return glm::length(engine::Vec2{p.x - at.x, p.z - at.z}) <= reach;
}

void BusDoor::Update() {
  bool on = vehicle.get() != nullptr && vehicle.get() == GameplayScript::SelectedVehicleCar.get() && walkerOnFoot() &&
            !onFootLocked();
  // While the walk has a goal of its own (the valet, the fine post) that comes first. Asked
  // every frame on foot, so from the targets' own list, not a cast over the whole scene.
  if (on)
    for (const engine::GuideTarget* g : world().componentsOf<engine::GuideTarget>())
      if (!g->destroyed() && g->gameObject().activeInHierarchy() && g->enabled() && g->what == engine::GuideWhat::Walk)
        on = false;
  if (auto* g = gameObject().GetComponent<engine::GuideTarget>(); g != nullptr && g->enabled() != on) g->setEnabled(on);
  if (marker.get() != nullptr && marker->activeSelf() != on) marker->SetActive(on);
}

void BusDoor::describe(engine::Kind<BusDoor>& k) {
  k.field("vehicle", &BusDoor::vehicle).field("marker", &BusDoor::marker).field("reach", &BusDoor::reach);
}

}  // namespace game
