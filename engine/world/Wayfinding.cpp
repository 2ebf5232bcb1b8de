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
      .field("showWith", &GuideArrow::showWith)
      .field("keepClear", &GuideArrow::keepClear);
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

// How far along the way the player's facing is compared with it, for "Turn round": past
// the lay-by or the junction the player stands in.
constexpr float kTurnRoundLook = 14;

// What turning a bus round costs in metres of road, when choosing between a way ahead and
// one behind.
constexpr float kTurnRoundCost = 60;

// A player this near a street, in metres, is on it for telling which way it leads (a bus
// run up onto the pavement or standing in a lay-by).
constexpr float kJoinRoad = 20;

// Nearer than this behind the player, in metres, a target is backed up to, not turned round for.
constexpr float kBackUpReach = 20;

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

// The point `metres` along a polyline (its end when it is shorter).
Vec2 along(const std::vector<Vec2>& line, float metres) {
  for (std::size_t i = 1; i < line.size(); ++i) {
    const float l = glm::distance(line[i - 1], line[i]);
    if (l >= metres && l > 0) return line[i - 1] + (line[i] - line[i - 1]) * (metres / l);
    metres -= l;
  }
  return line.empty() ? Vec2(0, 0) : line.back();
}

// +x is to the right of +z: a negative cross product turns right.
int sideOf(Vec2 from, Vec2 to) { return from.x * to.y - from.y * to.x < 0 ? 1 : -1; }

// The arm of junction `n` (a unit vector from its middle) that a player at `p` facing
// `facing` came in by: of the arms they face away from, the one whose lane leading in (the
// right-hand one, a quarter of the road's width off the centre line) passes nearest to them,
// within half a road's width. (0, 0) when there is none.
Vec2 armCameBy(const RoadNetwork& net, int n, Vec2 p, Vec2 facing) {
  const Vec2 middle = net.node(static_cast<std::size_t>(n));
  const Vec2 off = p - middle;
  Vec2 best{0, 0};
  float nearest = 0;
  for (std::size_t e = 0; e < net.edgeCount(); ++e) {
    const int a = net.edges[2 * e], b = net.edges[2 * e + 1];
    if (a != n && b != n) continue;
    const Vec2 arm = net.node(static_cast<std::size_t>(a == n ? b : a)) - middle;
    if (glm::length(arm) < 0.5f) continue;
    const Vec2 u = glm::normalize(arm);
    if (glm::dot(facing, -u) < 0.2f) continue;
    // Driving in along the arm is heading -u; the right of heading (x, z) is (z, -x).
    const Vec2 lane = Vec2(-u.y, u.x) * (net.width / 4);
    const Vec2 r = off - lane;
    const float across = std::abs(r.x * u.y - r.y * u.x);
    if (across > net.width / 2) continue;
    if (best == Vec2(0, 0) || across < nearest) {
      best = u;
      nearest = across;
    }
  }
  return best;
}

// The first junction (three or more roads) at which the route bends by more than about 35
// degrees. `route` is the player, the road point nearest to them, the nodes `through`, the
// road point nearest to the target, and the target.
// In a junction the road point nearest to the player may lie on a cross street (the bus
// swinging wide through the corner): the plan's way then runs back to the junction's middle
// and bends the other way. There the turn is the one from the way the player faces to the
// way the route leaves the junction, so that it agrees with the arrow; once the player
// faces that way it is behind them.
Turn nextTurn(const RoadNetwork& net, const std::vector<Vec2>& route, const std::vector<int>& through, Vec2 facing) {
  Turn turn;
  if (route.size() != through.size() + 4) return turn;
  int inside = -1;
  float nearestNode = kInJunction;
  for (std::size_t n = 0; n < net.nodeCount(); ++n) {
    const float d = glm::distance(route[0], net.node(n));
    if (d < nearestNode && net.degree(static_cast<int>(n)) >= 3) {
      nearestNode = d;
      inside = static_cast<int>(n);
    }
  }
  if (inside >= 0 && glm::length(facing) > 0.5f) {
    // Where the route is once it is out of the junction, seen from its middle.
    const Vec2 middle = net.node(static_cast<std::size_t>(inside));
    Vec2 out{0, 0};
    for (float m = 2; m < 80; m += 2) {
      const Vec2 p = along(route, m);
      if (glm::distance(p, middle) > kInJunction + 4) {
        out = p - middle;
        break;
      }
    }
    const float along = glm::length(out) > 0.5f ? glm::dot(glm::normalize(facing), glm::normalize(out)) : 1.0f;
    // A bus slanted across a junction the way goes straight over is not turning there: it
    // only has to straighten up, and "Turn right now" would send it down the side street.
    const Vec2 cameBy = armCameBy(net, inside, route[0], glm::normalize(facing));
    const bool straightOver =
        glm::length(out) > 0.5f && glm::length(cameBy) > 0.5f && glm::dot(-cameBy, glm::normalize(out)) > 0.82f;
    // Facing back the way it came, the bus is told to turn round instead.
    if (!straightOver && along <= 0.82f && along > -0.5f) {
      turn.side = sideOf(facing, out);
      turn.metres = 0;
      return turn;
    }
  }
  float metres = glm::distance(route[0], route[1]);
  for (std::size_t k = 0; k < through.size(); ++k) {
    const std::size_t i = k + 2;
    metres += glm::distance(route[i - 1], route[i]);
    if (through[k] == inside) continue;  // measured above from the player's heading
    const Vec2 in = route[i] - route[i - 1], out = route[i + 1] - route[i];
    if (glm::length(in) < 0.5f || glm::length(out) < 0.5f) continue;
    const Vec2 u = glm::normalize(in), v = glm::normalize(out);
    const bool bend = net.degree(through[k]) < 3;
    // On across the junction; a bend of the road only needs a word where it is sharp
    // (more than about 50 degrees): a gentle one is driven through at speed.
    if (glm::dot(u, v) > (bend ? 0.64f : 0.82f)) continue;
    turn.side = sideOf(u, v);
    turn.metres = metres;
    turn.bend = bend;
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
  way.onFoot = player != nullptr;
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
  // A walker crosses car parks and squares: their way is straight, not the buses' roads.
  const RoadNetwork* net = way.onFoot ? nullptr : roads::find(world);
  if (net != nullptr && (net->nearest(a).distance > kOffRoad || net->nearest(b).distance > kOffRoad)) net = nullptr;
  std::vector<int> through;
  const float yaw = way.heading * math::kDeg2Rad;
  const Vec2 facing{std::sin(yaw), std::cos(yaw)};
  if (net != nullptr) {
    std::vector<Vec2> r = net->route(a, b, &through, facing, kTurnRoundCost);
    if (!r.empty()) {
      way.route.push_back(a);
      way.route.insert(way.route.end(), r.begin(), r.end());
      way.route.push_back(b);
    }
  }
  if (way.route.empty()) way.route = {a, b};
  way.distance = groundDistance(*way.target, way.route);
  if (net != nullptr) way.turn = nextTurn(*net, way.route, through, facing);
  // A bus facing away from its way (pulled out of a stop whose next one lies behind it) is
  // told to turn round before any turn further on.
  if (!way.onFoot && way.distance > 0) {
    // Off the carriageway (on the pavement, in a lay-by) the first leg runs sideways to the
    // road; the way's sense is the road's, taken from where the way joins it.
    Vec2 to = direction(way, kTurnRoundLook);
    if (way.route.size() > 2) {
      const float join = glm::distance(way.route[0], way.route[1]);
      if (join >= 0.5f && join < kJoinRoad) {
        const Vec2 d = ahead(way, join + kTurnRoundLook) - way.route[1];
        if (glm::length(d) > 0.05f) to = glm::normalize(d);
      }
    }
    // In a junction, a turn to take there (even one that starts behind the nose, a bus that
    // swung wide into the corner) is the better word.
    const bool turnHere = way.turn.side != 0 && way.turn.metres == 0;
    way.turnRound = !turnHere && glm::length(to) > 0.5f && glm::dot(to, facing) < -0.5f;
    // A bay a few metres behind (a stop overshot) is reached by backing up, not by turning
    // a 12 m bus round in the street.
    if (way.turnRound && way.distance <= kBackUpReach) {
      way.turnRound = false;
      way.behind = true;
    }
  }
  return way;
}

Vec2 ahead(const Way& way, float metres) {
  if (way.route.empty()) return {way.to.x, way.to.z};
  return along(way.route, metres);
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
  if (way.turnRound) return "Turn round";
  if (way.turn.side != 0 && way.turn.metres <= kTurnNotice && way.turn.metres < way.distance) {
    const std::string side = way.turn.side > 0 ? "right" : "left";
    const std::string what = way.turn.bend ? "Bend " : "Turn ";
    if (way.turn.metres < 15) return what + side + " now";
    return what + side + " in " + std::to_string(std::lround(way.turn.metres / 10) * 10) + " m";
  }
  const std::string label = way.target->label.empty() ? "Next" : way.target->label;
  const float d = way.distance;
  // Near a target with ground of its own (a bay), rounded up: "0 m" only once the player is
  // on it. A point is never stood on exactly, so it reads 0 m within half a metre.
  const bool ground = way.target->area.x > 0 || way.target->area.y > 0;
  const long metres = d >= 100 ? std::lround(d / 10) * 10
                      : ground ? static_cast<long>(std::ceil(d - 0.01f))
                               : std::lround(d);
  return label + "  " + std::to_string(metres) + (way.behind ? " m behind" : " m");
}

}  // namespace guide

}  // namespace engine
