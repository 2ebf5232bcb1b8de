// Every trigger a bus has to drive through must reach the bus's own collider when the bus
// stands on the road: a nitro pad lying flat on the tarmac under a body that starts 0.9 m up
// can never be driven over. The check goes by tag and component, so generated tracks and new
// levels are covered as they come.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/world/Guide.h"
#include "game/vehicle/VehicleStandardInput.h"
#include "tests/game/GamePlayFixture.h"

namespace {

struct Box {
  engine::Vec3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::max()};
  engine::Vec3 hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                  -std::numeric_limits<float>::max()};
  void add(const engine::Vec3& p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  engine::Vec3 center() const { return (lo + hi) * 0.5f; }
};

// World bounds of a box, sphere or capsule collider; false for shapes a trigger is not made of.
bool worldBounds(const engine::Collider& c, Box& out) {
  engine::ShapeDesc d;
  std::string error;
  if (!c.shape(d, error)) return false;
  engine::Vec3 half;
  switch (d.type) {
    case engine::ShapeDesc::Type::Box:
      half = d.size * 0.5f;
      break;
    case engine::ShapeDesc::Type::Sphere:
      half = {d.radius, d.radius, d.radius};
      break;
    case engine::ShapeDesc::Type::Capsule: {
      half = {d.radius, d.radius, d.radius};
      const float along = std::max(d.height * 0.5f, d.radius);
      (d.axis == 0 ? half.x : d.axis == 1 ? half.y : half.z) = along;
      break;
    }
    default:
      return false;
  }
  const engine::Transform& t = c.transform();
  for (int i = 0; i < 8; ++i) {
    const engine::Vec3 corner{d.center.x + ((i & 1) ? half.x : -half.x), d.center.y + ((i & 2) ? half.y : -half.y),
                              d.center.z + ((i & 4) ? half.z : -half.z)};
    out.add(t.transformPoint(corner));
  }
  return true;
}

// The surface under a trigger whose top is at `top`: a road surface (kRoadLayer) not above
// it where there is one, else the first solid piece of scenery below its top, passing over
// anything that moves (buses, traffic). `paved` tells which of the two it found. Whether a
// route lies on the streets at all is the route's own check; this one is about height.
bool surfaceBelow(const engine::Vec3& p, float top, float& y, bool& paved) {
  engine::RaycastHit hit;
  if (engine::Physics::Raycast({p.x, top + 10, p.z}, {0, -1, 0}, 1000, 1 << engine::kRoadLayer, hit) &&
      hit.point.y <= top) {
    y = hit.point.y;
    paved = true;
    return true;
  }
  paved = false;
  engine::Vec3 origin{p.x, top, p.z};
  for (int i = 0; i < 8; ++i) {
    if (!engine::Physics::Raycast(origin, {0, -1, 0}, 1000, engine::Physics::AllLayers, hit)) return false;
    // A hurdle's own solid block under its trigger is the hurdle, not the road.
    const bool hurdle = hit.collider && hit.collider->gameObject().tag == "Hurdle";
    if (hit.rigidbody == nullptr && !hurdle) {
      y = hit.point.y;
      return true;
    }
    origin.y = hit.point.y - 0.01f;
  }
  return false;
}

// Tags of the triggers the bus itself reacts to: route gates, reset and revive checkpoints,
// stunt checkpoints, nitro pads, hurdles, fail zones and finals.
const std::set<std::string>& busTags() {
  static const std::set<std::string> tags = {"checkpoint", "Checkpoint", "CheckPoint", "SmashCheckPoints",
                                             "nitro",      "Hurdle",     "stuntfail",  "stuntfinalposition"};
  return tags;
}

// Obstacles that swing, spin or slide meet the bus's height somewhere on their way; where they
// happen to stand at load says nothing.
bool moves(const engine::SceneObject& o) {
  static const std::set<std::string> movers = {"ObstacleAnimation", "PlanUpdownRightLeft", "wind_rot",
                                               "FanRotationScript"};
  for (const engine::Transform* t = &o.transform(); t; t = t->parent())
    for (const auto& comp : t->gameObject().components())
      if (movers.count(comp->kindName())) return true;
  return false;
}

bool isGuideTarget(const engine::SceneObject& o) {
  if (o.GetComponent<engine::GuideTarget>()) return true;
  const engine::Transform* p = o.transform().parent();
  return p && p->gameObject().GetComponent<engine::GuideTarget>();
}

class TriggerReach : public GamePlayFixture {
 protected:
  struct Band {
    float lo, hi;  // height of the bus's collider above the road it stands on
  };

  void start(int mode, int level, int bus = 1) {
    world.store().DeleteAll();
    world.store().SetInt("SelectedMode", mode);
    world.store().SetInt("CurrentLevel" + std::to_string(mode), level);
    world.store().SetInt("SelectedBus", bus);
    load();
    world.frame(kDt);  // a physics step builds the level's shapes
  }

  Band busBand(int bus) {
    start(1, 1, bus);
    for (int i = 0; i < 150; ++i) world.frame(kDt);  // settles on its wheels
    Box box;
    for (auto* c : world.findObjectsOfType<engine::Collider>())
      if (!c->isTrigger && c->attachedRigidbody() &&
          &c->attachedRigidbody()->gameObject() == game::GameplayScript::SelectedVehicleCar.get())
        worldBounds(*c, box);
    float road = 0;
    bool paved = false;
    EXPECT_TRUE(surfaceBelow(box.center(), box.lo.y, road, paved)) << "bus " << bus << " stands on nothing";
    return {box.lo.y - road, box.hi.y - road};
  }

  static void collect(engine::SceneObject& o, std::vector<engine::Collider*>& out) {
    for (const auto& comp : o.components())
      if (auto* c = dynamic_cast<engine::Collider*>(comp.get())) out.push_back(c);
    for (engine::Transform* child : o.transform().children()) collect(child->gameObject(), out);
  }

  // Every trigger of the running level that a bus must meet, checked against every band: those
  // active now, and those of the level's own group that it shows one at a time later.
  void checkLevel(const std::string& level, engine::SceneObject& group, const std::vector<Band>& bands,
                  std::set<std::string>& seen, int& checked) {
    std::vector<engine::Collider*> colliders = world.findObjectsOfType<engine::Collider>();
    collect(group, colliders);
    for (auto* c : colliders) {
      if (!c->isTrigger || c->attachedRigidbody()) continue;
      const engine::SceneObject& o = c->gameObject();
      if (!busTags().count(o.tag) && !isGuideTarget(o)) continue;
      if (moves(o)) continue;
      const std::string where = o.path() + " (" + (o.tag.empty() ? "untagged" : o.tag) + ")";
      if (!seen.insert(where).second) continue;
      Box box;
      if (!worldBounds(*c, box)) continue;
      float road = 0;
      bool paved = false;
      const bool found = surfaceBelow(box.center(), box.hi.y, road, paved);
      // Only fail zones on a road stand in a bus's way; water and drops beside it are for
      // a bus that left the road.
      if (o.tag == "stuntfail" && !(found && paved)) continue;
      ++checked;
      if (!found) {
        ADD_FAILURE() << level << ": " << where << " has nothing under it";
        continue;
      }
      for (const Band& b : bands) {
        const float lo = box.lo.y - road, hi = box.hi.y - road;
        EXPECT_TRUE(hi > b.lo && lo < b.hi)
            << level << ": " << where << " spans " << lo << " to " << hi << " m above the road; the bus's collider "
            << b.lo << " to " << b.hi << " m";
      }
    }
  }
};

TEST_F(TriggerReach, EveryTriggerABusMustMeetReachesItsColliderOnTheRoad) {
  std::vector<Band> bands;
  for (int bus = 1; bus <= 4; ++bus) bands.push_back(busBand(bus));
  for (const Band& b : bands) ASSERT_LT(b.lo, b.hi);

  std::set<std::string> seen;
  int checked = 0;
  for (int mode = 1; mode <= 2; ++mode)
    for (int level = 1; level <= 5; ++level) {
      start(mode, level);
      engine::SceneObject& group = controller()
                                       .levelobjectives->transform()
                                       .child(static_cast<std::size_t>(mode == 2 ? level + 4 : level - 1))
                                       .gameObject();
      checkLevel("mode " + std::to_string(mode) + " level " + std::to_string(level), group, bands, seen, checked);
    }
  const std::size_t tracks = controller().levelTracksParentHurdlesMode->transform().childCount();
  for (std::size_t track = 1; track <= tracks; ++track) {
    start(3, static_cast<int>(track));
    checkLevel("arcade track " + std::to_string(track),
               controller().levelTracksParentHurdlesMode->transform().child(track - 1).gameObject(), bands, seen,
               checked);
  }
  EXPECT_GT(checked, 60) << "the check found too few triggers to mean anything";
  if (HasFailure()) std::fprintf(stderr, "bus band 1: %.2f to %.2f m\n", bands[0].lo, bands[0].hi);
}

// A bus at its standing height rolls over the first arcade track's nitro pad, which is drawn
// flat on the tarmac: the nitro bar lights.
TEST_F(TriggerReach, ABusAtItsStandingHeightMeetsTheFirstTracksNitroPad) {
  start(1, 1);
  for (int i = 0; i < 150; ++i) world.frame(kDt);
  engine::SceneObject* bus = game::GameplayScript::SelectedVehicleCar.get();
  float ground = 0;
  bool paved = false;
  ASSERT_TRUE(surfaceBelow(bus->transform().position(), bus->transform().position().y, ground, paved));
  const float standing = bus->transform().position().y - ground;

  start(3, 1);
  auto* bar = world.findPath("Canvas/HUD/NitroBar")->GetComponent<engine::Image>();
  ASSERT_NE(bar, nullptr);
  ASSERT_FALSE(bar->enabled());
  const engine::Transform& pad = world.findPath("HurdleTracks/Track1/NitroPad1")->transform();
  const float tarmac = pad.position().y - pad.lossyScale().y * 0.5f;  // what the pad lies on
  bus = game::GameplayScript::SelectedVehicleCar.get();
  bus->GetComponent<engine::Rigidbody>()->isKinematic = true;
  bus->transform().setEulerAngles({0, 0, 0});
  for (float dz = -8; dz <= 8 && !bar->enabled(); dz += 0.5f) {
    bus->transform().setPosition({pad.position().x, tarmac + standing, pad.position().z + dz});
    world.frame(kDt);
  }
  EXPECT_TRUE(bar->enabled()) << "a bus standing " << standing << " m above the tarmac";
}

}  // namespace
