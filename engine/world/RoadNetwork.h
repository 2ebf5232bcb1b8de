#pragma once
// The town's roads as a graph: junctions and bends are nodes, straight road pieces are edges.
// The drawn and driven surfaces are meshes on kRoadLayer; this is the plan of them that
// way-finding reads (the minimap's streets, the route to the next objective).
//
// RoadNetwork  nodes  x, z, x, z, ... (world metres, the network's object at the origin)
//              edges  node index pairs: a, b, a, b, ...
//              width  carriageway width, metres
//              water  x0, z0, x1, z1, ...: rectangles of water the map shows (the river)
//              parks  the same for parks
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"

namespace engine {

class World;

class RoadNetwork : public Component {
 public:
  std::vector<float> nodes;
  std::vector<int> edges;
  float width = 12;
  std::vector<float> water;
  std::vector<float> parks;

  std::size_t nodeCount() const { return nodes.size() / 2; }
  std::size_t edgeCount() const { return edges.size() / 2; }
  Vec2 node(std::size_t i) const { return {nodes[2 * i], nodes[2 * i + 1]}; }
  // Whether every edge names two existing, distinct nodes.
  bool valid() const;
  // Leaves out what the plan cannot use (a stray coordinate or index, a road to a node that
  // is not there or to its own start), with one warning for each kind of fault, so that the
  // rest of the plan still routes.
  void repair();
  void Awake() override { repair(); }

  struct Spot {
    int edge = -1;       // -1: the network has no edges
    float along = 0;     // 0 at the edge's first node, 1 at its second
    Vec2 point{0, 0};    // nearest point on the edge's centre line
    float distance = 0;  // from the asked point to `point`
  };
  Spot nearest(Vec2 p) const;

  // The way along the roads from `from` to `to`: the nearest road point to each, the
  // junctions between them on the shortest way, in order. Empty when there are no roads
  // or no way joins them.
  // With `through`: the indices of those junctions, in the same order (the route's points
  // between its first and last).
  // With `facing` (a unit vector on the ground): a way that starts behind it costs
  // `turnCost` metres more, the price of turning a bus round, so that of two ways about as
  // long the one ahead is taken.
  std::vector<Vec2> route(Vec2 from, Vec2 to, std::vector<int>* through = nullptr, Vec2 facing = {0, 0},
                          float turnCost = 0) const;
  // How many roads meet at node `n` (1: a dead end, 2: a bend, 3 or more: a junction).
  int degree(int n) const;

  static void describe(Kind<RoadNetwork>& k);
};

namespace roads {
// The scene's road network (the first active one), or null.
RoadNetwork* find(const World& world);
}  // namespace roads

}  // namespace engine
