#include "engine/Guide.h"

#include "engine/World.h"

namespace engine {

void GuideTarget::describe(Kind<GuideTarget>& k) {
  k.field("order", &GuideTarget::order).field("label", &GuideTarget::label);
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

}  // namespace guide

}  // namespace engine
