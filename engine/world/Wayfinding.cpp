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

// The route's length with its last leg ending at the edge of the target's ground (a bay),
// and 0 once the player stands on it.
float groundDistance(const GuideTarget& target, const std::vector<Vec2>& route) {
  if (route.empty()) return 0;
  if (nearestOnGround(target, route.front()) == route.front()) return 0;
  // On the same street as the target (no junction between): straight down it, not out to
  // the centre line and back into a lay-by.
  if (route.size() <= 4) return glm::distance(route.front(), nearestOnGround(target, route.front()));
  float d = 0;
  for (std::size_t i = 1; i + 1 < route.size(); ++i) d += glm::distance(route[i - 1], route[i]);
  if (route.size() >= 2) {
    const Vec2 last = route[route.size() - 2];
    d += glm::distance(last, nearestOnGround(target, last));
  }
  return d;
}

// The first junction (three or more roads) at which the route bends by more than about 35
// degrees. `route` is the player, the road point nearest to them, the nodes `through`, the
// road point nearest to the target, and the target.
Turn nextTurn(const RoadNetwork& net, const std::vector<Vec2>& route, const std::vector<int>& through) {
  Turn turn;
  if (route.size() != through.size() + 4) return turn;
  float along = glm::distance(route[0], route[1]);
  for (std::size_t k = 0; k < through.size(); ++k) {
    const std::size_t i = k + 2;
    along += glm::distance(route[i - 1], route[i]);
    const Vec2 in = route[i] - route[i - 1], out = route[i + 1] - route[i];
    if (glm::length(in) < 0.5f || glm::length(out) < 0.5f) continue;
    if (net.degree(through[k]) < 3) continue;
    const Vec2 u = glm::normalize(in), v = glm::normalize(out);
    if (glm::dot(u, v) > 0.82f) continue;  // on across the junction
    // +x is to the right of +z: a negative cross product turns right.
    turn.side = u.x * v.y - u.y * v.x < 0 ? 1 : -1;
    turn.metres = along;
    return turn;
  }
  return turn;
}

Way find(const World& world, const std::string& follow) {
  Way way;
  const SceneObject* player = nullptr;
  // On foot the player is the walker, not the bus they left: the arrow and the distance
  // follow the one the joystick moves.
  if (follow == "Player") player = world.findWithTag(kWalkerTag);
  if (player == nullptr) player = world.findWithTag(follow);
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
  std::vector<int> through;
  if (net != nullptr) {
    std::vector<Vec2> r = net->route(a, b, &through);
    if (!r.empty()) {
      way.route.push_back(a);
      way.route.insert(way.route.end(), r.begin(), r.end());
      way.route.push_back(b);
    }
  }
  if (way.route.empty()) way.route = {a, b};
  way.distance = groundDistance(*way.target, way.route);
  if (net != nullptr && !through.empty()) way.turn = nextTurn(*net, way.route, through);
  return way;
}

Vec2 ahead(const Way& way, float metres) {
  if (way.route.empty()) return {way.to.x, way.to.z};
  for (std::size_t i = 1; i < way.route.size(); ++i) {
    const float l = glm::distance(way.route[i - 1], way.route[i]);
    if (l >= metres && l > 0) return way.route[i - 1] + (way.route[i] - way.route[i - 1]) * (metres / l);
    metres -= l;
  }
  return way.route.back();
}

Vec2 direction(const Way& way, float metres) {
  if (way.route.empty()) return {0, 0};
  const Vec2 start = way.route.front();
  Vec2 base = start;
  float skipped = 0;
  if (way.route.size() > 2 && glm::distance(start, way.route[1]) < 8) {
    base = way.route[1];
    skipped = glm::distance(start, base);
  }
  Vec2 d = ahead(way, metres + skipped) - base;
  if (glm::length(d) < 0.05f) d = way.route.back() - start;
  return glm::length(d) < 0.05f ? Vec2(0, 0) : glm::normalize(d);
}

std::string caption(const Way& way) {
  if (way.target == nullptr) return {};
  if (way.turn.side != 0 && way.turn.metres <= kTurnNotice && way.turn.metres < way.distance) {
    const std::string side = way.turn.side > 0 ? "right" : "left";
    if (way.turn.metres < 15) return "Turn " + side + " now";
    return "Turn " + side + " in " + std::to_string(std::lround(way.turn.metres / 10) * 10) + " m";
  }
  const std::string label = way.target->label.empty() ? "Next" : way.target->label;
  const float d = way.distance;
  const long metres = d >= 100 ? std::lround(d / 10) * 10 : std::lround(d);
  return label + "  " + std::to_string(metres) + " m";
}

}  // namespace guide

}  // namespace engine
