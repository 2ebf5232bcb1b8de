#include "engine/world/Guide.h"

#include <algorithm>
#include <iterator>

#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/World.h"

namespace engine {

namespace {
constexpr const char* kWhatNames[] = {"place", "gate", "stop", "bay", "car", "walk", "door", "checkpoint", "platform"};
}

const char* guideWhatName(GuideWhat w) {
  const auto i = static_cast<std::size_t>(w);
  return i < std::size(kWhatNames) ? kWhatNames[i] : nullptr;
}

bool guideWhatFromName(const std::string& name, GuideWhat& out) {
  for (std::size_t i = 0; i < std::size(kWhatNames); ++i)
    if (name == kWhatNames[i]) {
      out = static_cast<GuideWhat>(i);
      return true;
    }
  return false;
}

void GuideTarget::describe(Kind<GuideTarget>& k) {
  k.field("order", &GuideTarget::order)
      .field("label", &GuideTarget::label)
      .field("what", &GuideTarget::what)
      .field("area", &GuideTarget::area);
}

namespace guide {

GuideTarget* next(const World& world, const Vec3& from) {
  GuideTarget* best = nullptr;
  float bestDistance = 0;
  // The world keeps the targets in a list of their own: asked every frame by the arrow, the
  // caption and the minimap, this never walks the scene's other components.
  for (GuideTarget* g : world.componentsOf<GuideTarget>()) {
    if (g->destroyed() || !g->isActiveAndEnabled()) continue;
    const float d = glm::distance(g->gameObject().transform().position(), from);
    if (best == nullptr || g->order < best->order || (g->order == best->order && d < bestDistance)) {
      best = g;
      bestDistance = d;
    }
  }
  return best;
}

Vec2 nearestOnGround(const GuideTarget& target, Vec2 from) {
  const Transform& t = target.transform();
  const Vec3 at = t.position();
  if (target.area.x <= 0 && target.area.y <= 0) return {at.x, at.z};
  // The area's own axes on the ground: its forward and right, flattened.
  Vec3 f = t.forward();
  f.y = 0;
  Vec2 fwd = glm::length(f) > 1e-4f ? glm::normalize(Vec2(f.x, f.z)) : Vec2(0, 1);
  const Vec2 right{fwd.y, -fwd.x};
  const Vec2 d = from - Vec2(at.x, at.z);
  const float x = std::clamp(glm::dot(d, right), -target.area.x / 2, target.area.x / 2);
  const float z = std::clamp(glm::dot(d, fwd), -target.area.y / 2, target.area.y / 2);
  return Vec2(at.x, at.z) + right * x + fwd * z;
}

}  // namespace guide

}  // namespace engine
