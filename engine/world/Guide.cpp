#include "engine/world/Guide.h"

#include "engine/Registry.h"
#include "engine/World.h"

namespace engine {

void GuideTarget::describe(Kind<GuideTarget>& k) {
  k.field("order", &GuideTarget::order).field("label", &GuideTarget::label);
}

namespace guide {

GuideTarget* next(const World& world, const Vec3& from) {
  GuideTarget* best = nullptr;
  float bestDistance = 0;
  for (GuideTarget* g : world.findObjectsOfType<GuideTarget>()) {
    if (!g->enabled()) continue;
    const float d = glm::distance(g->gameObject().transform().position(), from);
    if (best == nullptr || g->order < best->order || (g->order == best->order && d < bestDistance)) {
      best = g;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace guide

}  // namespace engine
