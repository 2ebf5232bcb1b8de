#include "engine/nav/LaneTraffic.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>

#include "engine/Object.h"
#include "engine/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/world/RoadNetwork.h"

namespace engine {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kLaneOffset = 3;       // lane centre to the right of the road's centre line, m
constexpr float kJunctionBack = 9;     // a lane stops this short of a junction's centre
constexpr float kBendBack = 6;         // ... of a bend's
constexpr float kDeadEndBack = 4;      // ... of a dead end, where cars turn round
constexpr float kLateralAccel = 2.5f;  // m/s² a driver accepts in a curve
constexpr float kComfortBrake = 3;     // m/s², the model's comfortable deceleration
constexpr float kHardBrake = 9;        // m/s², the most a car brakes
constexpr float kTimeGap = 1.2f;       // s, to the car ahead
constexpr float kStandGap = 2;         // m, bumper to bumper in a queue
constexpr float kPassSpeed = 6;        // m/s, round a standing bus
constexpr float kPatience = 2;         // s standing behind a standing bus before passing it
constexpr float kShutIn = 20;          // s behind something it cannot pass before turning round

float cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
Vec2 rightOf(Vec2 dir) { return {dir.y, -dir.x}; }
float smooth01(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A stable number in [0, 1) per car: its driver's temperament.
float temperament(const std::string& name) {
  const std::size_t h = std::hash<std::string>{}(name);
  return static_cast<float>((h >> 8) % 1000) / 1000.0f;
}

}  // namespace

struct LaneTraffic::Impl {
  struct Seg {
    std::vector<Vec2> p;
    std::vector<float> c;  // arc length at each point
    float len = 0;
    bool connector = false;
    int node = -1;               // lane: the node it ends at; connector: its junction
    int fromNode = -1;           // lane: the node it starts at
    int in = -1, out = -1;       // connector: the lanes it joins
    int opposite = -1;           // lane: the other way along the same road
    std::vector<int> outs;       // lane: the connectors from its end
    std::vector<int> conflicts;  // connector: the curves of its junction it crosses or shares
    float vmax = kInf;
  };
  struct Car {
    NavMeshAgent* agent = nullptr;
    std::vector<int> path;
    std::size_t idx = 0;
    float s = 0, v = 0;
    float goal = 0;
    float halfLength = 2.2f, halfWidth = 0.9f;
    float temper = 0.5f;
    int reserved = -1;  // connector it may drive into
    float waited = 0;   // seconds standing
    float behindBus = 0;
    int turnSeg = -1;  // its own curve for turning round, once it needed one
    bool passing = false;
    float passFrom = 0, passTo = 0, passOffset = 0;
    float offset = 0;
    Vec2 pos{0, 0}, dir{0, 1};
    // This step's working values.
    float gap = kInf, leaderSpeed = 0;
    int blocker = -1;  // index into the body list of what limits it
  };

  std::vector<Seg> segs;
  int laneCount = 0;
  std::vector<std::vector<int>> nodeConnectors;
  std::vector<Vec2> nodes;
  float width = 12;
  std::unordered_map<const NavMeshAgent*, Car> cars;
  // Per step.
  std::vector<Car*> live;
  std::vector<std::vector<std::pair<float, int>>> occupants;
  std::vector<Body> bodies;

  Vec2 at(const Seg& g, float s, Vec2* tangent = nullptr) const {
    s = std::clamp(s, 0.0f, g.len);
    const auto it = std::upper_bound(g.c.begin(), g.c.end(), s);
    std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(1, it - g.c.begin()));
    i = std::min(i, g.p.size() - 1);
    const float l = g.c[i] - g.c[i - 1];
    const float t = l > 1e-6f ? (s - g.c[i - 1]) / l : 0;
    if (tangent != nullptr) {
      const Vec2 d = g.p[i] - g.p[i - 1];
      *tangent = glm::length(d) > 1e-6f ? glm::normalize(d) : Vec2(0, 1);
    }
    return g.p[i - 1] + (g.p[i] - g.p[i - 1]) * t;
  }
  // Smooth heading: the chord over a metre either side.
  Vec2 tangentAt(const Seg& g, float s) const {
    const Vec2 d = at(g, s + 1) - at(g, s - 1);
    if (glm::length(d) > 1e-4f) return glm::normalize(d);
    Vec2 t;
    at(g, s, &t);
    return t;
  }
  // Projection of a point on a segment: arc length and distance.
  float project(const Seg& g, Vec2 q, float& dist) const {
    dist = kInf;
    float best = 0;
    for (std::size_t i = 1; i < g.p.size(); ++i) {
      const Vec2 a = g.p[i - 1], ab = g.p[i] - a;
      const float l2 = glm::dot(ab, ab);
      const float t = l2 > 0 ? std::clamp(glm::dot(q - a, ab) / l2, 0.0f, 1.0f) : 0;
      const float d = glm::distance(q, a + ab * t);
      if (d < dist) {
        dist = d;
        best = g.c[i - 1] + t * std::sqrt(l2);
      }
    }
    return best;
  }
  static void finish(Seg& g) {
    g.c.assign(g.p.size(), 0);
    for (std::size_t i = 1; i < g.p.size(); ++i) g.c[i] = g.c[i - 1] + glm::distance(g.p[i - 1], g.p[i]);
    g.len = g.c.back();
  }

  int nearestLane(Vec2 q, Vec2 heading, float& s, float& dist) const {
    int best = -1;
    float score = kInf;
    for (int l = 0; l < laneCount; ++l) {
      float d;
      const float at_ = project(segs[static_cast<std::size_t>(l)], q, d);
      const Vec2 t = tangentAt(segs[static_cast<std::size_t>(l)], at_);
      const float sc = d + 4 * (1 - glm::dot(t, heading));
      if (sc < score) {
        score = sc;
        best = l;
        s = at_;
        dist = d;
      }
    }
    return best;
  }

  int nodeAt(Vec2 q) const {
    for (std::size_t n = 0; n < nodes.size(); ++n)
      if (glm::distance(nodes[n], q) <= width * 0.5f + 1 && !nodeConnectors[n].empty()) return static_cast<int>(n);
    return -1;
  }

  // Goals for a destination: (lane, arc length) pairs; none when it is not on the plan.
  std::vector<std::pair<int, float>> goalsFor(Vec2 q) const {
    std::vector<std::pair<int, float>> goals;
    if (const int n = nodeAt(q); n >= 0) {
      for (int l = 0; l < laneCount; ++l)
        if (segs[static_cast<std::size_t>(l)].node == n) goals.emplace_back(l, segs[static_cast<std::size_t>(l)].len);
      return goals;
    }
    for (int l = 0; l < laneCount; ++l) {
      float d;
      const float s = project(segs[static_cast<std::size_t>(l)], q, d);
      if (d < 1.2f) goals.emplace_back(l, s);
    }
    return goals;
  }

  float remaining(const Car& c) const {
    float r = -c.s;
    for (std::size_t i = c.idx; i < c.path.size(); ++i)
      r += i + 1 == c.path.size() ? c.goal : segs[static_cast<std::size_t>(c.path[i])].len;
    return std::max(0.0f, r);
  }

  bool route(Car& c, int cur, float s, const std::vector<std::pair<int, float>>& goals) {
    const bool onConnector = segs[static_cast<std::size_t>(cur)].connector;
    const int start = onConnector ? segs[static_cast<std::size_t>(cur)].out : cur;
    const float base = onConnector ? segs[static_cast<std::size_t>(cur)].len - s : -s;
    const std::size_t n = segs.size();
    std::vector<float> endCost(n, kInf), enterCost(n, kInf);
    std::vector<int> prev(n, -1);
    using Entry = std::pair<float, int>;
    std::vector<Entry> heap;
    endCost[static_cast<std::size_t>(start)] = base + segs[static_cast<std::size_t>(start)].len;
    heap.emplace_back(endCost[static_cast<std::size_t>(start)], start);
    auto cmp = [](const Entry& a, const Entry& b) { return a.first > b.first; };
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), cmp);
      const auto [d, l] = heap.back();
      heap.pop_back();
      if (d > endCost[static_cast<std::size_t>(l)]) continue;
      for (int k : segs[static_cast<std::size_t>(l)].outs) {
        const Seg& con = segs[static_cast<std::size_t>(k)];
        const auto j = static_cast<std::size_t>(con.out);
        const float e = d + con.len;
        if (e < enterCost[j]) {
          enterCost[j] = e;
          prev[j] = k;
        }
        if (e + segs[j].len < endCost[j]) {
          endCost[j] = e + segs[j].len;
          heap.emplace_back(endCost[j], con.out);
          std::push_heap(heap.begin(), heap.end(), cmp);
        }
      }
    }
    float bestCost = kInf;
    int bestLane = -1;
    float bestS = 0;
    bool direct = false;
    for (const auto& [g, gs] : goals) {
      if (g == start && (onConnector || gs >= s - 0.01f) && base + gs < bestCost) {
        bestCost = base + gs;
        bestLane = g;
        bestS = gs;
        direct = true;
      }
      if (enterCost[static_cast<std::size_t>(g)] + gs < bestCost) {
        bestCost = enterCost[static_cast<std::size_t>(g)] + gs;
        bestLane = g;
        bestS = gs;
        direct = false;
      }
    }
    if (bestLane < 0) return false;
    std::vector<int> back{bestLane};
    if (!direct) {
      int lane = bestLane;
      do {
        const int k = prev[static_cast<std::size_t>(lane)];
        if (k < 0) return false;
        back.push_back(k);
        lane = segs[static_cast<std::size_t>(k)].in;
        back.push_back(lane);
      } while (lane != start && back.size() < 4 * n);
    }
    c.path.clear();
    if (onConnector) c.path.push_back(cur);
    c.path.insert(c.path.end(), back.rbegin(), back.rend());
    c.idx = 0;
    c.s = s;
    c.goal = bestS;
    return true;
  }

  bool conflict(int a, int b) const {
    if (a == b) return false;
    const auto& cs = segs[static_cast<std::size_t>(a)].conflicts;
    return std::find(cs.begin(), cs.end(), b) != cs.end();
  }
};

LaneTraffic::LaneTraffic() : impl_(std::make_unique<Impl>()) {}
LaneTraffic::~LaneTraffic() = default;

bool LaneTraffic::empty() const { return impl_->laneCount == 0; }

void LaneTraffic::clear() {
  impl_->segs.clear();
  impl_->cars.clear();
  impl_->laneCount = 0;
}

bool LaneTraffic::build(const RoadNetwork& net) {
  Impl& m = *impl_;
  m.segs.clear();
  m.cars.clear();
  m.laneCount = 0;
  m.nodes.clear();
  m.nodeConnectors.clear();
  if (!net.valid() || net.edgeCount() == 0) return false;
  m.width = std::clamp(net.width, 4.0f, 40.0f);
  const float laneOff = std::min(kLaneOffset, m.width * 0.25f);
  const std::size_t nn = net.nodeCount();
  for (std::size_t i = 0; i < nn; ++i) m.nodes.push_back(net.node(i));
  std::vector<std::vector<int>> edgesAt(nn);
  for (std::size_t e = 0; e < net.edgeCount(); ++e) {
    edgesAt[static_cast<std::size_t>(net.edges[2 * e])].push_back(static_cast<int>(e));
    edgesAt[static_cast<std::size_t>(net.edges[2 * e + 1])].push_back(static_cast<int>(e));
  }
  // How far a lane stops short of a node: a junction's curves need room, a straight
  // continuation next to none.
  auto setback = [&](std::size_t node, std::size_t e) {
    const auto& at = edgesAt[node];
    const int a = net.edges[2 * e], b = net.edges[2 * e + 1];
    const float len = glm::distance(net.node(static_cast<std::size_t>(a)), net.node(static_cast<std::size_t>(b)));
    float back = kJunctionBack;
    if (at.size() == 1) {
      back = kDeadEndBack;
    } else if (at.size() == 2) {
      const std::size_t o = static_cast<std::size_t>(at[0] == static_cast<int>(e) ? at[1] : at[0]);
      const int far1 = a == static_cast<int>(node) ? b : a;
      const int oa = net.edges[2 * o], ob = net.edges[2 * o + 1];
      const int far2 = oa == static_cast<int>(node) ? ob : oa;
      const Vec2 d1 = glm::normalize(net.node(static_cast<std::size_t>(far1)) - net.node(node));
      const Vec2 d2 = glm::normalize(net.node(static_cast<std::size_t>(far2)) - net.node(node));
      back = glm::dot(d1, d2) < -0.995f ? 1.0f : kBendBack;
    }
    return std::min(back, len * 0.4f);
  };
  // Lanes: 2e is a -> b, 2e + 1 is b -> a.
  for (std::size_t e = 0; e < net.edgeCount(); ++e)
    for (int way = 0; way < 2; ++way) {
      const auto a = static_cast<std::size_t>(net.edges[2 * e + static_cast<std::size_t>(way)]);
      const auto b = static_cast<std::size_t>(net.edges[2 * e + 1 - static_cast<std::size_t>(way)]);
      Impl::Seg g;
      const Vec2 pa = net.node(a), pb = net.node(b);
      const Vec2 dir = glm::normalize(pb - pa);
      const Vec2 off = rightOf(dir) * laneOff;
      g.p = {pa + dir * setback(a, e) + off, pb - dir * setback(b, e) + off};
      g.fromNode = static_cast<int>(a);
      g.node = static_cast<int>(b);
      g.opposite = static_cast<int>(2 * e + 1 - static_cast<std::size_t>(way));
      Impl::finish(g);
      m.segs.push_back(std::move(g));
    }
  m.laneCount = static_cast<int>(m.segs.size());
  m.nodeConnectors.assign(nn, {});
  // Curves: every lane into a node to every lane out of it but its own road back (except at a
  // dead end, where turning round is the only way on).
  for (int in = 0; in < m.laneCount; ++in)
    for (int out = 0; out < m.laneCount; ++out) {
      const Impl::Seg& li = m.segs[static_cast<std::size_t>(in)];
      const Impl::Seg& lo = m.segs[static_cast<std::size_t>(out)];
      if (lo.fromNode != li.node) continue;
      const bool deadEnd = edgesAt[static_cast<std::size_t>(li.node)].size() == 1;
      if (out == li.opposite && !deadEnd) continue;
      const Vec2 p0 = li.p.back(), p3 = lo.p.front();
      const Vec2 d0 = glm::normalize(li.p.back() - li.p.front());
      const Vec2 d1 = glm::normalize(lo.p.back() - lo.p.front());
      const float chord = glm::distance(p0, p3);
      const float handle = out == li.opposite ? 4.0f : chord * (glm::dot(d0, d1) > 0.95f ? 0.33f : 0.45f);
      const Vec2 p1 = p0 + d0 * handle, p2 = p3 - d1 * handle;
      Impl::Seg g;
      g.connector = true;
      g.node = li.node;
      g.in = in;
      g.out = out;
      constexpr int kSamples = 12;
      for (int i = 0; i <= kSamples; ++i) {
        const float t = static_cast<float>(i) / kSamples, u = 1 - t;
        g.p.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
      }
      Impl::finish(g);
      float turned = 0;
      for (std::size_t i = 2; i < g.p.size(); ++i) {
        const Vec2 a = g.p[i - 1] - g.p[i - 2], b = g.p[i] - g.p[i - 1];
        turned += std::abs(std::atan2(cross2(a, b), glm::dot(a, b)));
      }
      if (turned > 0.05f) g.vmax = std::clamp(std::sqrt(kLateralAccel * g.len / turned), 3.0f, 30.0f);
      const int k = static_cast<int>(m.segs.size());
      m.segs.push_back(std::move(g));
      m.segs[static_cast<std::size_t>(in)].outs.push_back(k);
      m.nodeConnectors[static_cast<std::size_t>(m.segs[static_cast<std::size_t>(k)].node)].push_back(k);
    }
  // Two curves of a junction conflict when they share a lane in or out or pass closer than two
  // car widths apart.
  for (const auto& list : m.nodeConnectors)
    for (int a : list)
      for (int b : list) {
        if (a == b) continue;
        const Impl::Seg& ga = m.segs[static_cast<std::size_t>(a)];
        const Impl::Seg& gb = m.segs[static_cast<std::size_t>(b)];
        bool hit = ga.in == gb.in || ga.out == gb.out;
        for (std::size_t i = 0; !hit && i < ga.p.size(); ++i)
          for (std::size_t j = 0; !hit && j < gb.p.size(); ++j) hit = glm::distance(ga.p[i], gb.p[j]) < 2.8f;
        if (hit) m.segs[static_cast<std::size_t>(a)].conflicts.push_back(b);
      }
  return true;
}

bool LaneTraffic::accepts(const Vec3& from, const Vec3& to) const {
  const Impl& m = *impl_;
  if (m.laneCount == 0) return false;
  float nearest = kInf;
  for (const Impl::Seg& g : m.segs) {
    float d;
    m.project(g, {from.x, from.z}, d);
    nearest = std::min(nearest, d);
  }
  if (nearest > 4.5f) return false;
  // A hop of a few metres (a cart shuttling across a lane) goes straight.
  if (glm::distance(Vec2(from.x, from.z), Vec2(to.x, to.z)) < 15) return false;
  return !m.goalsFor({to.x, to.z}).empty();
}

bool LaneTraffic::drives(const NavMeshAgent& a) const { return impl_->cars.count(&a) != 0; }

void LaneTraffic::remove(NavMeshAgent& a) { impl_->cars.erase(&a); }

bool LaneTraffic::plan(NavMeshAgent& a) {
  Impl& m = *impl_;
  const Vec3 dest = a.destination_;
  const auto goals = m.goalsFor({dest.x, dest.z});
  if (goals.empty()) return false;
  auto it = m.cars.find(&a);
  const bool fresh = it == m.cars.end();
  Impl::Car c = fresh ? Impl::Car{} : it->second;
  int cur;
  float s;
  if (fresh) {
    const Transform& t = a.transform();
    const Vec3 p = t.position(), f = t.forward();
    Vec2 heading(f.x, f.z);
    heading = glm::length(heading) > 1e-4f ? glm::normalize(heading) : Vec2(0, 1);
    float d;
    cur = m.nearestLane({p.x, p.z}, heading, s, d);
    if (cur < 0 || d > 4.5f) return false;
    c.agent = &a;
    c.temper = temperament(a.gameObject().path());
    // The car's size from its body box; an agent without one is a disc.
    const Body size = footprintOf(a);
    c.halfWidth = size.halfWidth;
    c.halfLength = size.halfLength;
    c.v = 0;
  } else {
    cur = c.path[c.idx];
    s = c.s;
  }
  if (!m.route(c, cur, s, goals)) return false;
  if (c.reserved >= 0 && std::find(c.path.begin(), c.path.end(), c.reserved) == c.path.end()) c.reserved = -1;
  a.remaining_ = m.remaining(c);
  m.cars[&a] = std::move(c);
  return true;
}

void LaneTraffic::bodies(std::vector<Body>& out) const {
  for (const auto& [agent, c] : impl_->cars) {
    Body b;
    b.centre = c.pos;
    b.forward = c.dir;
    b.halfLength = c.halfLength;
    b.halfWidth = c.halfWidth;
    b.speed = c.v;
    out.push_back(b);
  }
}

void LaneTraffic::step(float dt, const std::vector<NavMeshAgent*>& agents, const std::vector<Body>& others) {
  Impl& m = *impl_;
  if (m.cars.empty() || dt <= 0) return;
  m.live.clear();
  for (NavMeshAgent* a : agents) {
    auto it = m.cars.find(a);
    if (it != m.cars.end() && !it->second.path.empty()) m.live.push_back(&it->second);
  }
  const int nLive = static_cast<int>(m.live.size());
  m.occupants.resize(m.segs.size());
  for (auto& o : m.occupants) o.clear();
  for (int i = 0; i < nLive; ++i) {
    const Impl::Car& c = *m.live[static_cast<std::size_t>(i)];
    m.occupants[static_cast<std::size_t>(c.path[c.idx])].emplace_back(c.s, i);
  }
  for (auto& o : m.occupants)
    if (o.size() > 1) std::sort(o.begin(), o.end());
  // What a lane car brakes for besides the cars ahead in its lane: the bodies of the others
  // and the cars passing a bus on the other lane.
  m.bodies.assign(others.begin(), others.end());
  const int firstPasser = static_cast<int>(m.bodies.size());
  std::vector<int> passerOf;
  for (int i = 0; i < nLive; ++i) {
    const Impl::Car& c = *m.live[static_cast<std::size_t>(i)];
    if (!c.passing && !(c.turnSeg >= 0 && c.path[c.idx] == c.turnSeg)) continue;
    Body b;
    b.centre = c.pos;
    b.forward = c.dir;
    b.halfLength = c.halfLength;
    b.halfWidth = c.halfWidth;
    b.speed = c.v;
    m.bodies.push_back(b);
    passerOf.push_back(i);
  }

  auto segOf = [&m](const Impl::Car& c, std::size_t k) -> const Impl::Seg& {
    return m.segs[static_cast<std::size_t>(c.path[k])];
  };
  auto offsetAt = [](const Impl::Car& c, float s) {
    if (!c.passing) return 0.0f;
    return c.passOffset * std::min(smooth01((s - c.passFrom) / 6), smooth01((c.passTo - s) / 8));
  };

  // ---- what each car sees ahead ----
  for (int i = 0; i < nLive; ++i) {
    Impl::Car& c = *m.live[static_cast<std::size_t>(i)];
    c.gap = kInf;
    c.leaderSpeed = 0;
    c.blocker = -1;
    const float look = std::max(30.0f, c.v * c.v / (2 * kComfortBrake) + 20);
    // The cars ahead on its way.
    float base = -c.s;
    for (std::size_t k = c.idx; k < c.path.size() && base < look; ++k) {
      bool found = false;
      for (const auto& [s, j] : m.occupants[static_cast<std::size_t>(c.path[k])]) {
        if (j == i || (k == c.idx && s <= c.s)) continue;
        const Impl::Car& o = *m.live[static_cast<std::size_t>(j)];
        const float g = base + s - c.halfLength - o.halfLength;
        if (g < c.gap) {
          c.gap = g;
          c.leaderSpeed = o.v;
        }
        found = true;
        break;
      }
      if (found) break;
      base += segOf(c, k).len;
    }
    // Bodies in its corridor ahead.
    for (int b = 0; b < static_cast<int>(m.bodies.size()); ++b) {
      if (b >= firstPasser && passerOf[static_cast<std::size_t>(b - firstPasser)] == i) continue;
      const Body& o = m.bodies[static_cast<std::size_t>(b)];
      const Vec2 d = o.centre - c.pos;
      const float reach = o.halfLength + o.halfWidth;
      if (glm::length(d) > look + reach + c.halfLength) continue;
      if (glm::dot(d, c.dir) < -reach - c.halfLength) continue;
      const Vec2 of = o.forward, os = rightOf(of);
      const float clear = c.halfWidth + 0.4f;
      // Walk the way ahead in steps, from the car's nose on.
      std::size_t k = c.idx;
      float s = c.s, walked = 0;
      const float stepLen = 0.75f;
      while (walked < look + c.halfLength) {
        const Impl::Seg& g = segOf(c, k);
        Vec2 t;
        const Vec2 p0 = m.at(g, s, &t);
        const Vec2 p = p0 + rightOf(t) * (k == c.idx || g.connector ? offsetAt(c, s) : 0.0f);
        const Vec2 q = p - o.centre;
        const float along = std::abs(glm::dot(q, of)), across = std::abs(glm::dot(q, os));
        // The car's own length counts along its way, its width across.
        if (along < o.halfLength + (walked < c.halfLength ? 0.0f : 0.3f) && across < o.halfWidth + clear &&
            walked >= c.halfLength * 0.5f) {
          const float g2 = walked - c.halfLength - 0.3f;
          if (g2 < c.gap) {
            c.gap = g2;
            c.leaderSpeed = std::max(0.0f, o.speed * glm::dot(o.forward, t));
            c.blocker = b;
          }
          break;
        }
        walked += stepLen;
        s += stepLen;
        while (k + 1 < c.path.size() && s > segOf(c, k).len) {
          s -= segOf(c, k).len;
          ++k;
        }
        if (s > segOf(c, k).len) break;
      }
    }
  }

  // ---- junctions: who may drive into which curve ----
  auto approaching = [&](const Impl::Car& c, int& conn, float& toEnd) {
    conn = -1;
    const Impl::Seg& g = segOf(c, c.idx);
    if (g.connector || c.idx + 1 >= c.path.size()) return false;
    conn = c.path[c.idx + 1];
    toEnd = g.len - c.s;
    return true;
  };
  // Something that is not a lane car (an opponent, the bus) in the junction, or due there
  // before this car would be through it.
  auto bodyThreat = [&](const Impl::Car& c, const Impl::Seg& cg, float toEnd) {
    const Vec2 centre = m.nodes[static_cast<std::size_t>(cg.node)];
    const float clearIn = (toEnd + cg.len + 2 * c.halfLength) / std::max(c.v, 3.0f) + 3;
    for (std::size_t b = 0; b < static_cast<std::size_t>(firstPasser); ++b) {
      const Body& o = m.bodies[b];
      const Vec2 to = centre - o.centre;
      const float d = glm::length(to);
      const float edge = m.width * 0.5f + o.halfLength;
      if (d < edge + 3) {
        if (o.speed >= 0.2f || d <= edge) return true;
      } else if (o.speed > 0.5f && glm::dot(to, o.forward) > 0 && (d - edge) / o.speed < clearIn) {
        return true;
      }
    }
    return false;
  };
  // Leave given to a car still short of the junction is taken back when something comes
  // that it can still stop for.
  for (int i = 0; i < nLive; ++i) {
    Impl::Car& c = *m.live[static_cast<std::size_t>(i)];
    int conn;
    float toEnd;
    if (c.reserved < 0 || !approaching(c, conn, toEnd) || conn != c.reserved) continue;
    const float stop = c.v * c.v / (2 * kHardBrake * 0.6f);
    if (toEnd - c.halfLength - 0.5f > stop && bodyThreat(c, m.segs[static_cast<std::size_t>(conn)], toEnd))
      c.reserved = -1;
  }
  for (int i = 0; i < nLive; ++i) {
    Impl::Car& c = *m.live[static_cast<std::size_t>(i)];
    // On a curve without leave (placed there, or a new way): it has it, it is in the junction.
    const Impl::Seg& here = segOf(c, c.idx);
    if (here.connector) {
      c.reserved = c.path[c.idx];
      continue;
    }
    int conn;
    float toEnd;
    if (!approaching(c, conn, toEnd)) continue;
    if (c.reserved == conn) continue;
    // Only the first car of a lane asks; the ones behind it follow it in.
    const auto& queue = m.occupants[static_cast<std::size_t>(c.path[c.idx])];
    if (!queue.empty() && queue.back().second != i) continue;
    const float range = std::max(14.0f, c.v * c.v / (2 * kComfortBrake) + 8);
    if (toEnd > range) continue;
    const Impl::Seg& cg = m.segs[static_cast<std::size_t>(conn)];
    bool ok = true;
    const Vec2 myDir = c.dir, myRight = rightOf(myDir);
    for (int j = 0; ok && j < nLive; ++j) {
      if (j == i) continue;
      const Impl::Car& o = *m.live[static_cast<std::size_t>(j)];
      // A car in the junction (or with leave to enter it) on a crossing curve.
      if (o.reserved >= 0 && m.segs[static_cast<std::size_t>(o.reserved)].node == cg.node &&
          m.conflict(conn, o.reserved))
        ok = false;
      // No room beyond: a car that has just left the junction into the same lane.
      if (ok && o.path[o.idx] == cg.out && o.s < o.halfLength + 2 * c.halfLength + kStandGap) ok = false;
      // A car coming from the right on a crossing curve goes first, unless both stand and
      // this one has waited longer (four at once would wait for ever).
      int oc;
      float oEnd;
      if (ok && o.reserved < 0 && approaching(o, oc, oEnd) && m.segs[static_cast<std::size_t>(oc)].node == cg.node &&
          m.conflict(conn, oc) && glm::dot(o.dir, myRight) < -0.5f && oEnd < std::max(14.0f, o.v * 3 + 6)) {
        const bool bothStand = o.v < 0.5f && c.v < 0.5f;
        const bool myTurn =
            bothStand && (c.waited > o.waited + 0.01f || (std::abs(c.waited - o.waited) <= 0.01f && i < j));
        if (!myTurn) ok = false;
      }
    }
    if (ok && bodyThreat(c, cg, toEnd)) ok = false;
    if (ok) c.reserved = conn;
  }

  // A car shut in behind something it cannot pass turns round where it stands, once the other
  // lane is clear there, and goes the other way.
  auto turnRound = [&](int i, Impl::Car& c) {
    const Impl::Seg& g = segOf(c, c.idx);
    const int opp = g.opposite;
    const Impl::Seg& og = m.segs[static_cast<std::size_t>(opp)];
    Vec2 t;
    const Vec2 p0 = m.at(g, c.s, &t);
    float dd;
    const float so = m.project(og, p0, dd);
    if (so < 2 || so > og.len - 8) return false;
    for (int j = 0; j < nLive; ++j) {
      if (j == i) continue;
      const Impl::Car& o = *m.live[static_cast<std::size_t>(j)];
      float before = -o.s;
      for (std::size_t k = o.idx; k < o.path.size() && k < o.idx + 3; ++k) {
        if (o.path[k] == opp) {
          const float at = k == o.idx ? o.s : -before;
          if (at > so - 60 && at < so + 10) return false;
          break;
        }
        before += segOf(o, k).len;
      }
    }
    for (int b = 0; b < firstPasser; ++b) {
      if (b == c.blocker) continue;
      const Body& o = m.bodies[static_cast<std::size_t>(b)];
      float dist;
      const float at = m.project(og, o.centre, dist);
      if (dist < 4 + o.halfWidth && at > so - 30 && at < so + 10) return false;
    }
    const Vec2 p3 = m.at(og, so);
    Impl::Seg u;
    u.connector = true;
    u.in = c.path[c.idx];
    u.out = opp;
    const Vec2 p1 = p0 + t * 1.5f, p2 = p3 + t * 1.5f;
    for (int k = 0; k <= 12; ++k) {
      const float f = static_cast<float>(k) / 12, w = 1 - f;
      u.p.push_back(p0 * (w * w * w) + p1 * (3 * w * w * f) + p2 * (3 * w * f * f) + p3 * (f * f * f));
    }
    Impl::finish(u);
    u.vmax = 2;
    int slot = c.turnSeg;
    if (slot < 0) {
      slot = static_cast<int>(m.segs.size());
      m.segs.push_back(std::move(u));
      m.occupants.resize(m.segs.size());
    } else {
      m.segs[static_cast<std::size_t>(slot)] = std::move(u);
    }
    const std::vector<int> oldPath = c.path;
    const std::size_t oldIdx = c.idx;
    const float oldS = c.s, oldGoal = c.goal;
    const auto goals = m.goalsFor({c.agent->destination_.x, c.agent->destination_.z});
    if (goals.empty() || !m.route(c, slot, 0, goals)) {
      c.path = oldPath;
      c.idx = oldIdx;
      c.s = oldS;
      c.goal = oldGoal;
      return false;
    }
    c.turnSeg = slot;
    c.reserved = -1;
    c.behindBus = 0;
    c.passing = false;
    return true;
  };

  // ---- passing a standing bus ----
  for (int i = 0; i < nLive; ++i) {
    Impl::Car& c = *m.live[static_cast<std::size_t>(i)];
    const Impl::Seg& g = segOf(c, c.idx);
    if (c.passing) {
      if (g.connector || c.s > c.passTo) c.passing = false;
      continue;
    }
    // Standing, or going nowhere along the lane (a cart shuttling across it).
    const bool behindStanding =
        c.blocker >= 0 && c.blocker < firstPasser && c.v < 0.3f && c.gap < 8 &&
        m.bodies[static_cast<std::size_t>(c.blocker)].speed *
                std::abs(glm::dot(m.bodies[static_cast<std::size_t>(c.blocker)].forward, c.dir)) <
            0.2f;
    c.behindBus = behindStanding ? c.behindBus + dt : 0;
    if (c.behindBus < kPatience || g.connector || g.opposite < 0) continue;
    if (c.behindBus > kShutIn && turnRound(i, c)) continue;
    const Body& bus = m.bodies[static_cast<std::size_t>(c.blocker)];
    // Its extent along and across the lane.
    Vec2 t;
    const Vec2 lp = m.at(g, c.s, &t);
    const Vec2 rt = rightOf(t);
    const Vec2 d = bus.centre - lp;
    const float ex =
        std::abs(glm::dot(bus.forward, t)) * bus.halfLength + std::abs(cross2(bus.forward, t)) * bus.halfWidth;
    const float ey =
        std::abs(glm::dot(bus.forward, rt)) * bus.halfLength + std::abs(cross2(bus.forward, rt)) * bus.halfWidth;
    const float far = c.s + glm::dot(d, t) + ex;
    const float leftEdge = glm::dot(d, rt) - ey;
    const float off = std::min(-6.0f, leftEdge - c.halfWidth - 0.8f);
    const float passTo = far + c.halfLength + 6;
    if (off < -8 || passTo + 2 > g.len) continue;
    if (c.idx + 1 == c.path.size() && c.goal < passTo) continue;
    // The other lane clear for the whole pass: nobody on it, or due on it, from the end of the
    // pass back as far as an oncoming car drives while this one passes.
    const int opp = g.opposite;
    const Impl::Seg& og = m.segs[static_cast<std::size_t>(opp)];
    float dd;
    const float oFrom = m.project(og, m.at(g, passTo), dd) - 5;
    const float oTo = m.project(og, lp, dd) + 5;
    const float passTime = (passTo - c.s) / kPassSpeed + 2;
    const float reach = passTime * 12 + 10;
    bool clear = true;
    for (int j = 0; clear && j < nLive; ++j) {
      if (j == i) continue;
      const Impl::Car& o = *m.live[static_cast<std::size_t>(j)];
      float before = -o.s;
      for (std::size_t k = o.idx; k < o.path.size() && k < o.idx + 3; ++k) {
        if (o.path[k] == opp) {
          const float so = k == o.idx ? o.s : -before;
          if (so > oFrom - reach && so < oTo) clear = false;
          break;
        }
        before += segOf(o, k).len;
      }
      if (o.passing) clear = false;
    }
    for (int b = 0; clear && b < firstPasser; ++b) {
      if (b == c.blocker) continue;
      const Body& o = m.bodies[static_cast<std::size_t>(b)];
      float dist;
      const float so = m.project(og, o.centre, dist);
      if (dist < 4 + o.halfWidth && so > oFrom - 25 && so < oTo) clear = false;
    }
    if (!clear) continue;
    c.passing = true;
    c.passFrom = c.s;
    c.passTo = passTo;
    c.passOffset = off;
    c.behindBus = 0;
  }

  // ---- driving: the car-following model, then along the way ----
  for (int i = 0; i < nLive; ++i) {
    Impl::Car& c = *m.live[static_cast<std::size_t>(i)];
    NavMeshAgent& a = *c.agent;
    float v0 = a.isStopped ? 0 : std::max(0.0f, a.speed) * (0.88f + 0.12f * c.temper);
    if (c.passing) v0 = std::min(v0, kPassSpeed);
    // Curves ahead: slow in time for each.
    float ahead = -c.s;
    for (std::size_t k = c.idx; k < c.path.size() && ahead < 60; ++k) {
      const Impl::Seg& g = segOf(c, k);
      if (g.connector) v0 = std::min(v0, std::sqrt(g.vmax * g.vmax + 2 * kComfortBrake * std::max(0.0f, ahead)));
      ahead += g.len;
    }
    float gap = c.gap, lead = c.leaderSpeed;
    // A junction without leave: stop at the line.
    int conn;
    float toEnd;
    if (approaching(c, conn, toEnd) && c.reserved != conn) {
      const float g = toEnd - c.halfLength - 0.5f;
      if (g < gap) {
        gap = g;
        lead = 0;
      }
    }
    // The destination: arrive, do not overshoot.
    const float rem = m.remaining(c);
    if (a.stoppingDistance > 0 && rem <= a.stoppingDistance) v0 = 0;
    v0 = std::min(
        v0, std::max(1.0f, std::sqrt(2 * std::max(1.0f, a.acceleration) * std::max(0.0f, rem - a.stoppingDistance))));
    const float accel = std::max(0.5f, a.acceleration);
    float acc;
    if (v0 <= 0.01f) {
      acc = -kHardBrake;
    } else {
      acc = accel * (1 - std::pow(c.v / v0, 4.0f));
      if (gap < kInf) {
        const float want =
            kStandGap + std::max(0.0f, c.v * kTimeGap + c.v * (c.v - lead) / (2 * std::sqrt(accel * kComfortBrake)));
        const float g = std::max(0.05f, gap);
        acc -= accel * (want / g) * (want / g);
      }
    }
    acc = std::clamp(acc, -kHardBrake, accel);
    c.v = std::max(0.0f, c.v + acc * dt);
    float move = c.v * dt;
    // Never into what is ahead, whatever the model says.
    if (gap < kInf) move = std::min(move, std::max(0.0f, gap - 0.05f));
    move = std::min(move, rem);
    if (move <= 0.0f && c.v > 0 && gap < 0.2f) c.v = 0;
    c.waited = c.v < 0.3f ? c.waited + dt : 0;
    // Along the way.
    c.s += move;
    while (c.idx + 1 < c.path.size() && c.s >= segOf(c, c.idx).len) {
      c.s -= segOf(c, c.idx).len;
      ++c.idx;
      c.passing = false;
    }
    if (c.idx + 1 == c.path.size()) c.s = std::min(c.s, c.goal);
    // Leave of a junction ends once the car is clear of it.
    if (c.reserved >= 0) {
      const Impl::Seg& rg = m.segs[static_cast<std::size_t>(c.reserved)];
      const bool still =
          std::find(c.path.begin() + static_cast<std::ptrdiff_t>(c.idx), c.path.end(), c.reserved) != c.path.end();
      if (!still && !(c.path[c.idx] == rg.out && c.s < c.halfLength + 1.5f)) c.reserved = -1;
    }
    // Place the object.
    const Impl::Seg& g = segOf(c, c.idx);
    const Vec2 t = m.tangentAt(g, c.s);
    const float o = offsetAt(c, c.s);
    c.offset = o;
    Vec2 p = m.at(g, c.s) + rightOf(t) * o;
    Vec2 dir = t;
    if (c.passing) {
      const float o2 = offsetAt(c, c.s + 1);
      dir = glm::normalize(t + rightOf(t) * (o2 - o));
    }
    c.pos = p;
    c.dir = dir;
    Transform& tr = a.transform();
    const Vec3 was = tr.position();
    tr.setPosition(Vec3(p.x, was.y, p.y));
    tr.setRotation(math::fromEuler({0, std::atan2(dir.x, dir.y) * math::kRad2Deg, 0}));
    a.velocity_ = Vec3(dir.x, 0, dir.y) * c.v;
    a.remaining_ = m.remaining(c);
  }
}

float overlapDepth(const LaneTraffic::Body& a, const LaneTraffic::Body& b) {
  const Vec2 axes[4] = {a.forward, rightOf(a.forward), b.forward, rightOf(b.forward)};
  const Vec2 d = b.centre - a.centre;
  float depth = kInf;
  for (const Vec2& ax : axes) {
    auto extent = [&ax](const LaneTraffic::Body& x) {
      return std::abs(glm::dot(x.forward, ax)) * x.halfLength +
             std::abs(glm::dot(rightOf(x.forward), ax)) * x.halfWidth;
    };
    depth = std::min(depth, extent(a) + extent(b) - std::abs(glm::dot(d, ax)));
  }
  return depth;
}

LaneTraffic::Body footprintOf(const NavMeshObstacle& o) {
  LaneTraffic::Body b;
  const Transform& t = o.transform();
  const Vec3 c = t.transformPoint(o.center);
  const Vec3 f = t.forward();
  const Vec3 sc = t.lossyScale();
  b.centre = {c.x, c.z};
  b.forward = glm::length(Vec2(f.x, f.z)) > 1e-4f ? glm::normalize(Vec2(f.x, f.z)) : Vec2(0, 1);
  b.halfLength = std::abs(o.size.z * sc.z) * 0.5f;
  b.halfWidth = std::abs(o.size.x * sc.x) * 0.5f;
  return b;
}

LaneTraffic::Body footprintOf(const NavMeshAgent& a) {
  LaneTraffic::Body b;
  const Transform& t = a.transform();
  const Vec3 p = t.position(), f = t.forward();
  b.centre = {p.x, p.z};
  b.forward = glm::length(Vec2(f.x, f.z)) > 1e-4f ? glm::normalize(Vec2(f.x, f.z)) : Vec2(0, 1);
  b.halfLength = b.halfWidth = std::max(0.3f, a.radius);
  float best = 0;
  for (BoxCollider* box : a.gameObject().GetComponentsInChildren<BoxCollider>(true)) {
    if (box->isTrigger) continue;
    const Vec3 size = box->size;
    const Vec3 sc = box->transform().lossyScale();
    const float area = std::abs(size.x * sc.x * size.z * sc.z);
    if (area > best) {
      best = area;
      b.halfWidth = std::abs(size.x * sc.x) * 0.5f;
      b.halfLength = std::abs(size.z * sc.z) * 0.5f;
    }
  }
  const Vec3 v = a.velocity();
  b.speed = glm::length(Vec2(v.x, v.z));
  return b;
}

}  // namespace engine
