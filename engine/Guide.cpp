#include "engine/Guide.h"

#include <iterator>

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
  k.field("order", &GuideTarget::order).field("label", &GuideTarget::label).field("what", &GuideTarget::what);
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
