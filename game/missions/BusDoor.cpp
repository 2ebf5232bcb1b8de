#include "game/missions/BusDoor.h"

#include <algorithm>
#include <cmath>

#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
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

namespace {

bool partOf(const engine::Transform* t, const engine::SceneObject* root) {
  for (; t != nullptr; t = t->parent())
    if (&t->gameObject() == root) return true;
  return false;
}

}  // namespace

// Free ground beside the bus on one side (+1 right, -1 left) at the spot's place along it: the
// nearest thing a walker would stand in, low (a railing) or high (a wall), that is not the
// bus itself or the walker.
float BusDoor::roomBeside(float side) const {
  const engine::Transform* pivot = transform().parent();
  const engine::SceneObject* bus = vehicle.get();
  if (pivot == nullptr || bus == nullptr) return engine::Physics::Infinity;
  const auto* exitCar = world().findObjectOfType<ExitCarScript>();
  const engine::SceneObject* walker = exitCar != nullptr ? exitCar->player.get() : nullptr;
  const engine::Vec3 along = pivot->transformPoint({0, 0, kerbSide_.z});
  const engine::Vec3 out = pivot->right() * side;
  const float reachOut = std::abs(kerbSide_.x) + 3.0f;
  float room = engine::Physics::Infinity;
  for (const float up : {kerbSide_.y + 0.5f, kerbSide_.y + 1.4f}) {
    engine::Vec3 from{along.x, bus->transform().position().y + up, along.z};
    float gone = 0;
    // Rays start inside the bus: step past its own colliders (and the walker's) to what is beyond.
    for (int i = 0; i < 8 && gone < reachOut; ++i) {
      engine::RaycastHit hit;
      if (!engine::Physics::Raycast(from, out, hit, reachOut - gone)) break;
      const engine::Transform* t = hit.transform();
      const bool own = partOf(t, bus) || (walker != nullptr && partOf(t, walker)) ||
                       (hit.rigidbody != nullptr && &hit.rigidbody->gameObject() == bus);
      if (!own) {
        room = std::min(room, gone + hit.distance);
        break;
      }
      gone += hit.distance + 0.05f;
      from = hit.point + out * 0.05f;
    }
  }
  return room;
}

void BusDoor::chooseOpenSide() {
  if (!kerbSideKnown_) {
    kerbSide_ = transform().localPosition;
    kerbSideKnown_ = true;
  }
  // The walker (0.3 m round) needs its own width and a step more beyond the spot.
  const float needed = std::abs(kerbSide_.x) + 0.9f;
  const float kerb = kerbSide_.x >= 0 ? 1.0f : -1.0f;
  const float kerbRoom = roomBeside(kerb);
  engine::Vec3 spot = kerbSide_;
  if (kerbRoom < needed) {
    const float otherRoom = roomBeside(-kerb);
    if (otherRoom > kerbRoom) spot.x = -kerbSide_.x;
  }
  transform().localPosition = spot;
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
