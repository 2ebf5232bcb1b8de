#include "engine/world/RoadNetwork.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <string>

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/World.h"

namespace engine {

bool RoadNetwork::valid() const {
  if (nodes.size() % 2 != 0 || edges.size() % 2 != 0) return false;
  const int n = static_cast<int>(nodeCount());
  for (std::size_t i = 0; i < edges.size(); i += 2)
    if (edges[i] < 0 || edges[i] >= n || edges[i + 1] < 0 || edges[i + 1] >= n || edges[i] == edges[i + 1])
      return false;
  return true;
}

void RoadNetwork::repair() {
  const std::string who = gameObject().path() + ": RoadNetwork.";
  if (nodes.size() % 2 != 0) {
    Log::Warning(who + "nodes: " + std::to_string(nodes.size()) +
                 " numbers are not x, z pairs; the last one is left out");
    nodes.pop_back();
  }
  if (edges.size() % 2 != 0) {
    Log::Warning(who + "edges: " + std::to_string(edges.size()) +
                 " numbers are not node pairs; the last one is left out");
    edges.pop_back();
  }
  const int n = static_cast<int>(nodeCount());
  std::vector<bool> farOff(static_cast<std::size_t>(n), false);
  int firstFar = -1;
  for (int i = 0; i < n; ++i) {
    const Vec2 p = node(static_cast<std::size_t>(i));
    // Beyond 100 km a float no longer holds a road's width.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > 1e5f || std::abs(p.y) > 1e5f) {
      farOff[static_cast<std::size_t>(i)] = true;
      if (firstFar < 0) firstFar = i;
    }
  }
  if (firstFar >= 0)
    Log::Warning(who + "nodes[" + std::to_string(2 * firstFar) +
                 "]: not a point within 100 km; its roads are left out");
  std::vector<int> kept;
  int missing = 0, loops = 0;
  std::string firstMissing, firstLoop;
  for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
    const int a = edges[i], b = edges[i + 1];
    const std::string at = "edges[" + std::to_string(i) + "]";
    if (a < 0 || a >= n || b < 0 || b >= n) {
      if (missing++ == 0) firstMissing = at + ": " + std::to_string(a < 0 || a >= n ? a : b);
    } else if (a == b) {
      if (loops++ == 0) firstLoop = at + ": " + std::to_string(a);
    } else if (!farOff[static_cast<std::size_t>(a)] && !farOff[static_cast<std::size_t>(b)]) {
      kept.insert(kept.end(), {a, b});
    }
  }
  if (missing > 0)
    Log::Warning(who + firstMissing + " is not a node (there are " + std::to_string(n) + "); " +
                 std::to_string(missing) + " road(s) left out");
  if (loops > 0)
    Log::Warning(who + firstLoop + " leads back to itself; " + std::to_string(loops) + " road(s) left out");
  edges = std::move(kept);
  if (edges.empty()) Log::Warning(who + "edges: no roads; way-finding and lane traffic have nothing to follow");
}

RoadNetwork::Spot RoadNetwork::nearest(Vec2 p) const {
  Spot best;
  if (!valid()) return best;
  best.distance = std::numeric_limits<float>::max();
  for (std::size_t e = 0; e < edgeCount(); ++e) {
    const Vec2 a = node(static_cast<std::size_t>(edges[2 * e]));
    const Vec2 b = node(static_cast<std::size_t>(edges[2 * e + 1]));
    const Vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const Vec2 q = a + ab * t;
    const float d = glm::distance(p, q);
    if (d < best.distance) best = {static_cast<int>(e), t, q, d};
  }
  if (best.edge < 0) best.distance = 0;
  return best;
}

int RoadNetwork::degree(int n) const {
  int d = 0;
  for (int e : edges) d += e == n ? 1 : 0;
  return d;
}

std::vector<Vec2> RoadNetwork::route(Vec2 from, Vec2 to, std::vector<int>* through, Vec2 facing, float turnCost) const {
  if (through) through->clear();
  const Spot s = nearest(from);
  const Spot g = nearest(to);
  if (s.edge < 0 || g.edge < 0) return {};
  if (s.edge == g.edge) return {s.point, g.point};

  // Dijkstra from both ends of the start edge, each seeded with its distance from the start
  // point; the goal is reached through either end of its edge.
  const std::size_t n = nodeCount();
  std::vector<std::vector<int>> adjacent(n);
  for (std::size_t e = 0; e < edgeCount(); ++e) {
    adjacent[static_cast<std::size_t>(edges[2 * e])].push_back(edges[2 * e + 1]);
    adjacent[static_cast<std::size_t>(edges[2 * e + 1])].push_back(edges[2 * e]);
  }
  const float inf = std::numeric_limits<float>::max();
  std::vector<float> dist(n, inf);
  std::vector<int> prev(n, -1);
  using Entry = std::pair<float, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  for (int k = 0; k < 2; ++k) {
    const int v = edges[2 * static_cast<std::size_t>(s.edge) + static_cast<std::size_t>(k)];
    float d = glm::distance(s.point, node(static_cast<std::size_t>(v)));
    if (glm::dot(node(static_cast<std::size_t>(v)) - s.point, facing) < 0) d += turnCost;
    if (d < dist[static_cast<std::size_t>(v)]) {
      dist[static_cast<std::size_t>(v)] = d;
      open.push({d, v});
    }
  }
  while (!open.empty()) {
    const auto [d, v] = open.top();
    open.pop();
    if (d > dist[static_cast<std::size_t>(v)]) continue;
    for (int w : adjacent[static_cast<std::size_t>(v)]) {
      const float nd = d + glm::distance(node(static_cast<std::size_t>(v)), node(static_cast<std::size_t>(w)));
      if (nd < dist[static_cast<std::size_t>(w)]) {
        dist[static_cast<std::size_t>(w)] = nd;
        prev[static_cast<std::size_t>(w)] = v;
        open.push({nd, w});
      }
    }
  }
  int end = -1;
  float total = inf;
  for (int k = 0; k < 2; ++k) {
    const int v = edges[2 * static_cast<std::size_t>(g.edge) + static_cast<std::size_t>(k)];
    if (dist[static_cast<std::size_t>(v)] == inf) continue;
    const float d = dist[static_cast<std::size_t>(v)] + glm::distance(node(static_cast<std::size_t>(v)), g.point);
    if (d < total) {
      total = d;
      end = v;
    }
  }
  if (end < 0) return {};
  std::vector<Vec2> way{g.point};
  for (int v = end; v >= 0; v = prev[static_cast<std::size_t>(v)]) {
    way.push_back(node(static_cast<std::size_t>(v)));
    if (through) through->push_back(v);
  }
  way.push_back(s.point);
  std::reverse(way.begin(), way.end());
  if (through) std::reverse(through->begin(), through->end());
  return way;
}

void RoadNetwork::describe(Kind<RoadNetwork>& k) {
  k.field("nodes", &RoadNetwork::nodes)
      .field("edges", &RoadNetwork::edges)
      .field("width", &RoadNetwork::width)
      .field("water", &RoadNetwork::water)
      .field("parks", &RoadNetwork::parks);
}

namespace roads {
RoadNetwork* find(const World& world) {
  // Asked every frame by the guide arrow and the map: the kind's own list (the scene's
  // order, as a cast over every component would find them), not that cast.
  for (RoadNetwork* r : world.componentsOf<RoadNetwork>())
    if (!r->destroyed() && r->gameObject().activeInHierarchy() && r->enabled()) return r;
  return nullptr;
}
}  // namespace roads

}  // namespace engine
