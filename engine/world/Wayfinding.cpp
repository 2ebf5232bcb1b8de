#include "engine/world/Wayfinding.h"

#include <cmath>

#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/world/Guide.h"
#include "engine/world/RoadNetwork.h"

namespace engine {

void Minimap::describe(Kind<Minimap>& k) {
  k.field("metres", &Minimap::metres)
      .field("headingUp", &Minimap::headingUp)
      .field("follow", &Minimap::follow)
      .field("showWith", &Minimap::showWith);
}

void GuideArrow::describe(Kind<GuideArrow>& k) {
  k.field("height", &GuideArrow::height)
      .field("size", &GuideArrow::size)
      .field("follow", &GuideArrow::follow)
      .field("showWith", &GuideArrow::showWith);
}

namespace guide {

bool shown(const World& world, const std::vector<std::string>& showWith) {
  bool any = false;
  for (const std::string& path : showWith)
    if (const SceneObject* o = world.findPath(path)) {
      if (o->activeInHierarchy()) return true;
      any = true;
    }
  return !any;
}

// Further from a street than this, in metres, a point is not in the town at all.
constexpr float kOffRoad = 150;

Way find(const World& world, const std::string& follow) {
  Way way;
  const SceneObject* player = world.findWithTag(follow);
  if (player == nullptr) return way;
  way.player = true;
  way.from = player->transform().position();
  way.heading = player->transform().eulerAngles().y;
  way.target = next(world, way.from);
  if (way.target == nullptr) return way;
  way.to = way.target->transform().position();
  const Vec2 a{way.from.x, way.from.z}, b{way.to.x, way.to.z};
  // Along the roads only when the target is not simply straight ahead on the same street:
  // the plan's route starts and ends on centre lines, so it begins and ends with the true
  // points.
  // A player or a target far from every street (the arcade tracks out at sea) is not led
  // round the town: the way there is straight.
  const RoadNetwork* net = roads::find(world);
  if (net != nullptr && (net->nearest(a).distance > kOffRoad || net->nearest(b).distance > kOffRoad)) net = nullptr;
  if (net != nullptr) {
    std::vector<Vec2> r = net->route(a, b);
    if (!r.empty()) {
      way.route.push_back(a);
      way.route.insert(way.route.end(), r.begin(), r.end());
      way.route.push_back(b);
    }
  }
  if (way.route.empty()) way.route = {a, b};
  for (std::size_t i = 1; i < way.route.size(); ++i) way.distance += glm::distance(way.route[i - 1], way.route[i]);
  return way;
}

std::string caption(const Way& way) {
  if (way.target == nullptr) return {};
  const std::string label = way.target->label.empty() ? "Next" : way.target->label;
  const float d = way.distance;
  const long metres = d >= 100 ? std::lround(d / 10) * 10 : std::lround(d);
  return label + "  " + std::to_string(metres) + " m";
}

}  // namespace guide

}  // namespace engine
