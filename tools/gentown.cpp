// Builds the town from its compact description (tools/gentown.json: the road graph, the
// blocks and their styles, the lay-bys, the hotel, the park, the river):
//   gentown DESCRIPTION PREFABS_DIR           writes PREFABS_DIR/Town.json and City.json
//   gentown --check DESCRIPTION PREFABS_DIR   exits 1, naming the file, when what is committed
//                                             is not what the description makes now
// The output is a pure function of the description: one fixed-seed generator, coordinates
// rounded to centimetres, so that any machine writes the same bytes.
//
// Drawing: every chunk of the town (200 m squares) is one StaticMesh per purpose, so that
// the whole town is a few dozen draw calls. Driving: road surfaces are MeshColliders on
// the road layer (8), buildings and props one MeshCollider per chunk, the ground a mesh
// with the river cut out of it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "GenFiles.h"

namespace {

using Json = nlohmann::ordered_json;
constexpr double kPi = 3.14159265358979323846;
constexpr int kRoadLayer = 8;

struct V3 {
  double x = 0, y = 0, z = 0;
};
struct V2 {
  // A point or a direction on the ground plane. Heights are given separately wherever one of these
  // becomes a V3.
  double x = 0, z = 0;
};
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.z + b.z}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.z - b.z}; }
V2 operator*(V2 a, double s) { return {a.x * s, a.z * s}; }
double dot(V2 a, V2 b) { return a.x * b.x + a.z * b.z; }
double len(V2 a) { return std::sqrt(dot(a, a)); }
// A zero vector comes back as zero instead of dividing by zero, so two nodes at one spot give no
// direction rather than NaN.
V2 unit(V2 a) {
  const double l = len(a);
  return l > 0 ? a * (1 / l) : V2{0, 0};
}
// The right-hand side of a heading, seen from above with +Z ahead and +X to the right.
V2 rightOf(V2 d) { return {d.z, -d.x}; }
// Degrees turned from +z toward +x: {0, 1} gives 0, {1, 0} gives 90 and {-1, 0} gives -90. The box
// and gable functions turn their local z axis the same way, so a yaw from here points that axis
// along `d`.
double yawOf(V2 d) { return std::atan2(d.x, d.z) * 180 / kPi; }

double round2(double v) {
  double r = std::round(v * 100) / 100;
  return r == 0 ? 0 : r;  // no "-0"
}

// A xorshift generator. A state of zero would stay zero for ever, and the added 1 keeps seed 0
// away from it. The output files depend on the order of the draws: one more or one fewer shifts
// whatever is drawn after it.
struct Rng {
  std::uint64_t s;
  explicit Rng(std::uint64_t seed) : s(seed * 2654435761u + 1) {}
  // The top 53 bits divided by 2 to the 53rd, which a double holds exactly, so the result can be 0
  // but stays below 1.
  double next() {  // 0..1
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<double>(s >> 11) / 9007199254740992.0;
  }
  double range(double a, double b) { return a + (b - a) * next(); }
  // Gives 0 to n - 1, so n must be the length of the table that is indexed with it.
  int pick(int n) { return std::min(n - 1, static_cast<int>(next() * n)); }
};

// ---------------------------------------------------------------------------------------
// Geometry

struct Paint {
  std::string color;
  int pattern = 0;
  // The order of the paints in Mesh::tris, and through it the order of paints and parts in the
  // written file.
  bool operator<(const Paint& o) const { return color < o.color || (color == o.color && pattern < o.pattern); }
};

// Triangles grouped by paint; written as one StaticMesh.
struct Mesh {
  std::vector<V3> v;
  // Three indices into `v` per triangle. An ordered map makes the paints come out in the same
  // order on any machine.
  std::map<Paint, std::vector<int>> tris;
  // Faces are shaded flat from their own corners, so a corner shared by faces of any paint
  // is stored once.
  std::map<std::array<long long, 3>, int> index;
  bool empty() const { return v.empty(); }
  // Returns the index of a corner, storing it if it is new. The key is in whole centimetres, so
  // 1.231 and 1.234 both become 1.23 and share one corner. `emplace` leaves an existing entry
  // alone and hands back its index.
  int vert(V3 p) {
    const V3 r{round2(p.x), round2(p.y), round2(p.z)};
    const std::array<long long, 3> key{std::llround(r.x * 100), std::llround(r.y * 100), std::llround(r.z * 100)};
    auto [it, fresh] = index.emplace(key, static_cast<int>(v.size()));
    if (fresh) v.push_back(r);
    return it->second;
  }
  void tri(const Paint& p, int a, int b, int c) {
    auto& t = tris[p];
    t.push_back(a);
    t.push_back(b);
    t.push_back(c);
  }
  // Counter-clockwise seen from the side that faces out.
  void quad(const Paint& p, V3 a, V3 b, V3 c, V3 d) {
    // The quad is cut along the diagonal from a to c, and (b - a) x (c - a) points to the side
    // that faces out. The four initialisers run from left to right, which fixes the numbering of
    // new corners; as arguments of one call their order would be up to the compiler.
    const int i = vert(a), j = vert(b), k = vert(c), l = vert(d);
    tri(p, i, j, k);
    tri(p, i, k, l);
  }
  // A flat polygon at height y, facing up; points counter-clockwise seen from above
  // (which, with +X right and +Z ahead, is clockwise in x-z numbers: we take care here).
  void flat(const Paint& p, const std::vector<V2>& pts, double y) {
    if (pts.size() < 3) return;
    std::vector<int> idx;
    for (const V2& q : pts) idx.push_back(vert({q.x, y, q.z}));
    // Orientation: a face is up when (b-a) x (c-a) has +y, i.e. (c-a).x*(b-a).z - ... sign.
    double area = 0;
    // Sums twice the signed area in x-z numbers. The square (0,0), (1,0), (1,1), (0,1) gives +2;
    // taken in that order its normal would point down, so the loop below swaps two corners of each
    // triangle. Callers may therefore list their points either way round.
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const V2 a = pts[i], b = pts[(i + 1) % pts.size()];
      area += a.x * b.z - b.x * a.z;
    }
    // A fan from the first point, n - 2 triangles for n points. It covers the outline correctly
    // for convex shapes, which is why junction pads go through hull first.
    for (std::size_t i = 1; i + 1 < idx.size(); ++i) {
      if (area < 0)
        tri(p, idx[0], idx[i], idx[i + 1]);
      else
        tri(p, idx[0], idx[i + 1], idx[i]);
    }
  }
  // A box standing on `base` (its bottom centre), turned by `yaw` degrees.
  void box(const Paint& p, V3 base, double sx, double sy, double sz, double yaw = 0, const Paint* top = nullptr) {
    // Local x is the box's right and local z its front. At yaw 90 the cosine is 0 and the sine 1,
    // so local (0, 0, 1) lands on +x, in agreement with yawOf.
    const double c = std::cos(yaw * kPi / 180), s = std::sin(yaw * kPi / 180);
    auto at = [&](double lx, double ly, double lz) {
      return V3{base.x + lx * c + lz * s, base.y + ly, base.z - lx * s + lz * c};
    };
    const double hx = sx / 2, hz = sz / 2;
    const V3 b0 = at(-hx, 0, -hz), b1 = at(hx, 0, -hz), b2 = at(hx, 0, hz), b3 = at(-hx, 0, hz);
    const V3 t0 = at(-hx, sy, -hz), t1 = at(hx, sy, -hz), t2 = at(hx, sy, hz), t3 = at(-hx, sy, hz);
    // Sides: outward normal, counter-clockwise seen from outside.
    quad(p, b0, t0, t1, b1);               // -z
    quad(p, b1, t1, t2, b2);               // +x
    quad(p, b2, t2, t3, b3);               // +z
    quad(p, b3, t3, t0, b0);               // -x
    // `top` lets the upper face take its own paint, such as a roof over painted walls. The five
    // quads leave the underside undrawn.
    quad(top ? *top : p, t0, t3, t2, t1);  // top
  }
  // An upright prism of `sides` faces from radius r0 at the base to r1 at the top (0: a cone),
  // closed at the top when `capped` and r1 > 0.
  void prism(const Paint& p, V3 base, double r0, double r1, double h, int sides, double yaw, bool capped) {
    // `top` keeps the radius as it was asked for, because the next line may change r1. A zero top
    // radius means a cone when capped and a straight column when not; tree trunks use the second
    // form.
    const double top = r1 > 0 ? r1 : 0;
    if (r1 == 0 && r0 > 0 && !capped) r1 = r0;  // a plain column
    std::vector<int> lo, hi;
    for (int i = 0; i < sides; ++i) {
      const double a = (yaw + 360.0 * i / sides) * kPi / 180;
      lo.push_back(vert({base.x + r0 * std::sin(a), base.y, base.z + r0 * std::cos(a)}));
      hi.push_back(vert({base.x + r1 * std::sin(a), base.y + h, base.z + r1 * std::cos(a)}));
    }
    // For a cone the points in `hi` all have radius 0 and fall on this same spot, so vert returns
    // one shared corner. An apex of -1 tells the loop below to build four-cornered sides instead.
    const int apex = top == 0 && capped ? vert({base.x, base.y + h, base.z}) : -1;
    for (int i = 0; i < sides; ++i) {
      const int j = (i + 1) % sides;
      // Going round clockwise from above (growing angle from +z toward +x): outward faces.
      if (apex >= 0) {
        tri(p, lo[i], lo[j], apex);
      } else {
        tri(p, lo[i], hi[j], hi[i]);
        tri(p, lo[i], lo[j], hi[j]);
      }
    }
    // A fan over the top ring. The ring runs from +z toward +x, an order that already faces up.
    if (capped && apex < 0)
      for (int i = 1; i + 1 < sides; ++i) tri(p, hi[0], hi[i], hi[i + 1]);
  }
  // A pitched roof over a box footprint: ridge along the local x axis.
  void gable(const Paint& p, V3 base, double sx, double sz, double rise, double yaw) {
    const double c = std::cos(yaw * kPi / 180), s = std::sin(yaw * kPi / 180);
    auto at = [&](double lx, double ly, double lz) {
      return V3{base.x + lx * c + lz * s, base.y + ly, base.z - lx * s + lz * c};
    };
    const double hx = sx / 2, hz = sz / 2;
    const V3 e0 = at(-hx, 0, -hz), e1 = at(hx, 0, -hz), e2 = at(hx, 0, hz), e3 = at(-hx, 0, hz);
    // The ridge runs the full local x length over the middle of the footprint. The two slopes and
    // the two end triangles close the roof; the side toward the walls has no face.
    const V3 r0 = at(-hx, rise, 0), r1 = at(hx, rise, 0);
    quad(p, e0, r0, r1, e1);  // the -z slope
    quad(p, e2, r1, r0, e3);  // the +z slope
    const int a = vert(e1), b = vert(r1), d = vert(e2);
    tri(p, a, b, d);
    const int f = vert(e3), g = vert(r0), h = vert(e0);
    tri(p, f, g, h);
  }
  // An upright strip between two ground points (a fence or wall), facing both ways.
  void wall(const Paint& p, V2 a, V2 b, double y0, double y1) {
    // The same four corners in both orders, since one quad faces one way. The corners are shared,
    // so the second side adds triangles but no vertices.
    quad(p, {a.x, y0, a.z}, {a.x, y1, a.z}, {b.x, y1, b.z}, {b.x, y0, b.z});
    quad(p, {b.x, y0, b.z}, {b.x, y1, b.z}, {a.x, y1, a.z}, {a.x, y0, a.z});
  }
};

// A collision triangle soup.
struct Solid {
  std::vector<V3> v;
  std::vector<int> t;
  bool empty() const { return v.empty(); }
  // Unlike Mesh::box this one is closed underneath as well, and its corners are not shared with
  // other boxes.
  void box(V3 base, double sx, double sy, double sz, double yaw = 0) {
    const double c = std::cos(yaw * kPi / 180), s = std::sin(yaw * kPi / 180);
    const int o = static_cast<int>(v.size());
    // The bits of i choose the corner: 1 is the +x side, 2 the top and 4 the +z side, so corner 5
    // is +x, bottom, +z. The face table below relies on this numbering.
    for (int i = 0; i < 8; ++i) {
      const double lx = (i & 1 ? 0.5 : -0.5) * sx, ly = (i & 2 ? sy : 0), lz = (i & 4 ? 0.5 : -0.5) * sz;
      v.push_back({round2(base.x + lx * c + lz * s), round2(base.y + ly), round2(base.z - lx * s + lz * c)});
    }
    static const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                     {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& f : faces)
      for (int k : f) t.push_back(o + k);
  }
  // A fan like Mesh::flat, for convex outlines, but the triangles keep the winding of the points
  // as they were given.
  void flat(const std::vector<V2>& pts, double y) {
    const int o = static_cast<int>(v.size());
    for (const V2& q : pts) v.push_back({round2(q.x), round2(y), round2(q.z)});
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
      t.push_back(o);
      t.push_back(o + static_cast<int>(i));
      t.push_back(o + static_cast<int>(i) + 1);
    }
  }
  // Copies a drawn mesh into the collision shape. Paint is dropped, and the indices move up by the
  // number of vertices that were here before.
  void add(const Mesh& m) {
    const int o = static_cast<int>(v.size());
    v.insert(v.end(), m.v.begin(), m.v.end());
    for (const auto& [paint, list] : m.tris)
      for (int i : list) t.push_back(o + i);
  }
};

// Convex hull (monotone chain); counter-clockwise in x-z numbers.
std::vector<V2> hull(std::vector<V2> p) {
  // The chain below needs the points from left to right, with ties broken by z.
  std::sort(p.begin(), p.end(), [](V2 a, V2 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
  if (p.size() < 3) return p;
  std::vector<V2> h(2 * p.size());
  std::size_t k = 0;
  // Positive when o, a, b turn left. The loops drop a point at zero or less, so points in the
  // middle of a straight side and repeated points go too.
  auto cross = [](V2 o, V2 a, V2 b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); };
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The way back along the other side. `t` stops the loop from removing points of the first chain.
  // Counting i down to 1 and using i - 1 keeps the unsigned index from wrapping below zero.
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  // The walk ends on the point it began with, so the last entry is a repeat and is cut off.
  h.resize(k - 1);
  return h;
}

// ---------------------------------------------------------------------------------------
// The description

struct Node {
  std::string name;
  V2 p;
  // Indices into Town::edges of the roads that meet here, whichever end of the edge this node is.
  std::vector<int> edges;
  // How far from the node its roads stop and the junction pad takes over, in metres. It stays 0 at
  // a dead end, where the road runs right up to the node.
  double trim = 0;
};
// Indices into Town::nodes. The order matters: distances along an edge are measured from a, and
// "right" is right when going from a to b.
struct Edge {
  int a = 0, b = 0;
};
struct LayBy {
  std::string name;
  int edge = 0;
  bool forward = true;  // from the edge's first node to its second
  // `at` is where the bay begins, measured in the direction of travel from the node named "from".
  double at = 0, length = 24, depth = 3.5;
  int side = 1;  // 1: right of the direction of travel
};
struct Rect {
  double x0, x1, z0, z1;
  // Strict comparisons: rectangles that merely touch do not overlap, so a building may stand right
  // against a reserved area.
  bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && z0 < o.z1 && o.z0 < z1; }
  bool contains(V2 p) const { return p.x >= x0 && p.x <= x1 && p.z >= z0 && p.z <= z1; }
};

const Paint kAsphalt{"#4a4d52"};
const Paint kMarking{"#f2f2ee"};
const Paint kYellow{"#f2c230"};
const Paint kPavement{"#b9b5ab"};
const Paint kKerb{"#d8d6d0"};
const Paint kGrass{"#6d9f4c"};
const Paint kPark{"#7cb356"};
const Paint kPath{"#d9c9a3"};
const Paint kWater{"#3f7fb5", 2};
const Paint kBank{"#8a7f6a"};
const Paint kTrunk{"#6e4b2a"};
const Paint kLeaves[] = {{"#2f7d32"}, {"#3d8b37"}, {"#4f9a3a"}, {"#2a6e3f"}};
const Paint kPole{"#5a5f66"};
const Paint kTyre{"#1d1d1d"};
const Paint kLamp{"#fff3c4"};
// Height of the lowest leaves: clear of a double decker's roof (4.1 m) with room to spare.
constexpr double kCrownClearance = 4.6;
// Knock-over props sit on the Ignore Raycast layer: wheels, the chase camera and the
// autopilot's look-ahead pass through them.
constexpr int kLightPropLayer = 2;
const Paint kGlass{"#9cc7e0"};
const Paint kStopSign{"#1f5fbf"};
const Paint kFence{"#e8e4da"};
const Paint kRail{"#c9ced4"};
const Paint kConcrete{"#a7a39a"};
const Paint kDoor{"#4b3424"};
const Paint kRoofFlat{"#6b6b6b"};
const Paint kRoofTiles[] = {{"#a0452e"}, {"#8b3a2b"}, {"#6d4c41"}, {"#54585e"}};
const Paint kWalls[] = {{"#e8d9b5", 1}, {"#d9b38c", 1}, {"#c98f6b", 1}, {"#b5c4cf", 1}, {"#e3e0d6", 1},
                        {"#c7b08a", 1}, {"#a9b8a0", 1}, {"#d7c2d0", 1}, {"#f0e6cf", 1}, {"#b7a48f", 1}};
const Paint kTowerWalls[] = {{"#9fb3c8", 1}, {"#b0b8c0", 1}, {"#7f93a8", 1}, {"#c2c8cc", 1}};
const Paint kCars[] = {{"#c0392b"}, {"#2e86c1"}, {"#f1c40f"}, {"#ecf0f1"}, {"#27ae60"}, {"#34495e"}, {"#8e44ad"}};
const Paint kHill{"#5f8f45"};
const Paint kHillHigh{"#7a8f5a"};
const Paint kHotel{"#f3e7cf", 1};
const Paint kHotelSign{"#c0392b"};
const Paint kAwning{"#8e1b1b"};

struct Town {
  Json desc;
  Rng rng{1};
  double w = 12, pav = 3, chunk = 200;
  std::vector<Node> nodes;
  std::map<std::string, int> byName;
  std::vector<Edge> edges;
  std::vector<LayBy> laybys;
  // Grows as the hotel, the car park, the lay-bys and the park are built. Code that places houses
  // or trees sees only what was added before it runs.
  std::vector<Rect> keepOut;  // no building stands here
  Rect river{210, 240, -430, 430};
  double riverBed = -3, riverWater = -1.1;
  double hillInner = 400, hillPower = 4;

  // Per chunk: what is drawn, what is driven on, what is bumped into.
  std::map<std::pair<int, int>, Mesh> scenery, roadSurface, marks;
  std::map<std::pair<int, int>, Solid> solids, roadSolids;

  // With 200 m chunks n is 2 and the indices run from 0 to 3: -400 gives 0, 0 gives 2 and 399
  // gives 3. Anything beyond 400 m is clamped into the outermost chunk.
  std::pair<int, int> chunkOf(double x, double z) const {
    const int n = static_cast<int>(std::ceil(400 / chunk));
    auto idx = [&](double v) { return std::clamp(static_cast<int>(std::floor((v + 400) / chunk)), 0, 2 * n - 1); };
    return {idx(x), idx(z)};
  }
  // The chunk's mesh is created on first use. A thing goes whole into the chunk of the one point
  // passed here, even where it reaches over the border.
  Mesh& sceneryAt(V2 p) { return scenery[chunkOf(p.x, p.z)]; }
  Solid& solidAt(V2 p) { return solids[chunkOf(p.x, p.z)]; }

  V2 dirOf(int e, bool forward) const {
    const V2 d = unit(nodes[edges[e].b].p - nodes[edges[e].a].p);
    return forward ? d : d * -1;
  }
  double edgeLength(int e) const { return len(nodes[edges[e].b].p - nodes[edges[e].a].p); }

  // The order matters: edges look up nodes by name, lay-bys look up edges, and the junction trims
  // need the finished list of edges at each node. A missing required key or an unknown name
  // throws, which main reports.
  void read(const Json& d) {
    desc = d;
    rng = Rng(d.at("seed").get<std::uint64_t>());
    w = d.value("roadWidth", 12.0);
    pav = d.value("pavement", 3.0);
    chunk = d.value("chunk", 200.0);
    const Json& r = d.at("river");
    river = {r.at("x0"), r.at("x1"), r.at("z0"), r.at("z1")};
    riverBed = r.at("bed");
    riverWater = r.at("water");
    hillInner = d.at("hills").at("inner");
    hillPower = d.at("hills").at("power");
    for (const auto& [name, p] : d.at("nodes").items()) {
      byName[name] = static_cast<int>(nodes.size());
      nodes.push_back({name, {p.at(0).get<double>(), p.at(1).get<double>()}, {}, 0});
    }
    auto node = [&](const std::string& n) {
      auto it = byName.find(n);
      if (it == byName.end()) throw std::runtime_error("edges: no node named " + n);
      return it->second;
    };
    for (const Json& e : d.at("edges")) {
      Edge ed{node(e.at(0)), node(e.at(1))};
      // Taken before the push_back below, so the size is the index the new edge is about to get.
      nodes[ed.a].edges.push_back(static_cast<int>(edges.size()));
      nodes[ed.b].edges.push_back(static_cast<int>(edges.size()));
      edges.push_back(ed);
    }
    for (const Json& l : d.at("laybys")) {
      const int a = node(l.at("from")), b = node(l.at("to"));
      LayBy lb;
      lb.name = l.at("name");
      lb.edge = -1;
      for (int e : nodes[a].edges)
        if ((edges[e].a == a && edges[e].b == b) || (edges[e].a == b && edges[e].b == a)) lb.edge = e;
      if (lb.edge < 0) throw std::runtime_error("laybys: no road from " + nodes[a].name + " to " + nodes[b].name);
      // The road may be written in either direction in the description. `forward` records whether
      // travel from "from" to "to" agrees with the edge's own order.
      lb.forward = edges[lb.edge].a == a;
      lb.at = l.at("at");
      lb.length = l.value("length", 24.0);
      lb.depth = l.value("depth", 3.5);
      lb.side = l.value("side", 1);
      laybys.push_back(lb);
    }
    // Junction pads: far enough out that neighbouring roads' edges meet inside the pad.
    for (Node& n : nodes) {
      if (n.edges.size() < 2) continue;
      // The narrowest angle between two roads decides the pad. With 12 m roads a right angle gives
      // 6 / tan 45 + 1 = 7, so the floor of 7.5 applies; 60 degrees gives 6 / tan 30 + 1, about
      // 11.4. The cap of 40 holds back the growth at very sharp angles.
      double minAngle = kPi;
      for (std::size_t i = 0; i < n.edges.size(); ++i)
        for (std::size_t j = i + 1; j < n.edges.size(); ++j) {
          const V2 a = awayFrom(n, n.edges[i]), b = awayFrom(n, n.edges[j]);
          // Rounding can push the product of two unit vectors slightly past 1, where acos would
          // return NaN; the clamp prevents that.
          minAngle = std::min(minAngle, std::acos(std::clamp(dot(a, b), -1.0, 1.0)));
        }
      n.trim = std::min(40.0, std::max(w / 2 + 1.5, (w / 2) / std::tan(minAngle / 2) + 1.0));
    }
  }
  V2 awayFrom(const Node& n, int e) const {
    const Edge& ed = edges[e];
    const V2 other = nodes[ed.a].name == n.name ? nodes[ed.b].p : nodes[ed.a].p;
    return unit(other - n.p);
  }
  // A point along an edge (metres from the first node) and across it (metres to the right).
  V2 onEdge(int e, double along, double across) const {
    // A negative `across` lies to the left of the edge's own direction. The builders of roads,
    // bridges and lay-bys place their points through this function.
    const V2 a = nodes[edges[e].a].p;
    const V2 d = dirOf(e, true);
    return a + d * along + rightOf(d) * across;
  }

  // ---- roads
  void roadQuad(int e, double s0, double s1, double o0, double o1, double y, const Paint& p, Mesh& m) {
    // Mesh::flat finds the winding itself, so o0 and o1 may come in either order and a strip left
    // of the road needs no special case.
    m.flat(p, {onEdge(e, s0, o0), onEdge(e, s1, o0), onEdge(e, s1, o1), onEdge(e, s0, o1)}, y);
  }

  void buildRoads() {
    const double half = w / 2;
    for (std::size_t ei = 0; ei < edges.size(); ++ei) {
      const int e = static_cast<int>(ei);
      const Node& na = nodes[edges[e].a];
      const Node& nb = nodes[edges[e].b];
      const double L = edgeLength(e);
      // The road proper runs between the two pads. A stretch of 120 m is cut into three pieces of
      // 40 m.
      const double s0 = na.trim, s1 = L - nb.trim;
      // Road surface in pieces of at most 50 m, each in its own chunk.
      const int pieces = std::max(1, static_cast<int>(std::ceil((s1 - s0) / 50)));
      for (int k = 0; k < pieces; ++k) {
        const double a = s0 + (s1 - s0) * k / pieces, b = s0 + (s1 - s0) * (k + 1) / pieces;
        // The middle of the piece decides its chunk, and its pavements and kerbs go to the same
        // one.
        const V2 mid = onEdge(e, (a + b) / 2, 0);
        const auto c = chunkOf(mid.x, mid.z);
        std::vector<V2> q{onEdge(e, a, -half), onEdge(e, b, -half), onEdge(e, b, half), onEdge(e, a, half)};
        // The flat layers lie at different heights so that they do not fight for the same depth:
        // pavement 0.05, asphalt 0.08, markings 0.1 and kerb 0.14. The same outline goes into the
        // collision shape.
        roadSurface[c].flat(kAsphalt, q, 0.08);
        roadSolids[c].flat(q, 0.08);
        // Pavements and kerbs on both sides.
        Mesh& sc = scenery[c];
        roadQuad(e, a, b, half, half + pav, 0.05, kPavement, sc);
        roadQuad(e, a, b, -half - pav, -half, 0.05, kPavement, sc);
        roadQuad(e, a, b, half, half + 0.25, 0.14, kKerb, sc);
        roadQuad(e, a, b, -half - 0.25, -half, 0.14, kKerb, sc);
      }
      // Markings: edge lines, a dashed centre line, zebra crossings at junctions.
      auto markAt = [&](double s) -> Mesh& {
        const V2 p = onEdge(e, s, 0);
        return marks[chunkOf(p.x, p.z)];
      };
      // Only junctions of three or more roads get crossings. A zebra takes the metres from 1 to 4
      // past the pad, and the centre line then starts at 6 instead of 1 to stay clear of it.
      const bool zebraA = na.edges.size() >= 3, zebraB = nb.edges.size() >= 3;
      const double c0 = s0 + (zebraA ? 6 : 1), c1 = s1 - (zebraB ? 6 : 1);
      // Dashes of 3 m with gaps of 4 m. A dash that would not fit before c1 is left out, not
      // shortened.
      for (double s = c0; s + 3 <= c1; s += 7) roadQuad(e, s, s + 3, -0.1, 0.1, 0.1, kMarking, markAt(s));
      // Edge lines are laid in lengths of up to 25 m, each stored in the chunk where it starts.
      for (double s = s0; s < s1; s += 25) {
        const double t = std::min(s + 25, s1);
        roadQuad(e, s, t, half - 0.5, half - 0.35, 0.1, kMarking, markAt(s));
        roadQuad(e, s, t, -half + 0.35, -half + 0.5, 0.1, kMarking, markAt(s));
      }
      auto zebra = [&](double from, double to) {
        // On a 12 m road the bars start at -5.2 and step by 1 up to 4.8, which makes eleven bars
        // of half a metre.
        for (double o = -half + 0.8; o + 0.5 <= half - 0.6; o += 1.0)
          roadQuad(e, from, to, o, o + 0.5, 0.1, kMarking, markAt(from));
      };
      if (zebraA) zebra(s0 + 1, s0 + 4);
      if (zebraB) zebra(s1 - 4, s1 - 1);
      // Street lamps, alternating sides.
      int side = 1;
      // The side flips in the loop's own step, so it also changes when a lamp is skipped at the
      // river.
      for (double s = s0 + 15; s < s1 - 10; s += 40, side = -side) {
        const V2 p = onEdge(e, s, side * (half + pav - 0.5));
        if (inRiver(p, 2)) continue;
        // The arm must point back over the road, hence the minus: a lamp on the right faces left.
        lamp(p, rightOf(dirOf(e, true)) * static_cast<double>(-side));
      }
      // A bridge where the road crosses the river: a deck under the road and railings.
      if (crossesRiver(e)) bridge(e);
    }
    const double padY = 0.08;
    for (const Node& n : nodes) {
      // A dead end has no pad, which matches its trim of 0.
      if (n.edges.size() < 2) continue;
      std::vector<V2> road, walk;
      for (int e : n.edges) {
        const V2 d = awayFrom(n, e), r = rightOf(d);
        // The two corners of the road's end go in so that the pad meets the road along its full
        // width. The hull of the corners of all roads here is the pad.
        road.push_back(n.p + d * n.trim + r * half);
        road.push_back(n.p + d * n.trim - r * half);
        walk.push_back(n.p + d * n.trim + r * (half + pav));
        walk.push_back(n.p + d * n.trim - r * (half + pav));
      }
      // A ring of half the road's width around the node rounds off the outside of a bend, where
      // the corners alone would cut across it.
      for (int i = 0; i < 16; ++i) {
        const double a = i * kPi / 8;
        road.push_back(n.p + V2{std::cos(a), std::sin(a)} * half);
        walk.push_back(n.p + V2{std::cos(a), std::sin(a)} * (half + pav));
      }
      const auto c = chunkOf(n.p.x, n.p.z);
      const auto pad = hull(road);
      roadSurface[c].flat(kAsphalt, pad, padY);
      roadSolids[c].flat(pad, padY);
      // The pavement's hull is wider by `pav` and lies below the asphalt, so only its rim shows
      // around the pad.
      scenery[c].flat(kPavement, hull(walk), 0.05);
    }
    for (const LayBy& l : laybys) layby(l);
  }

  // The margin widens the river toward its banks in x, not at its ends in z.
  bool inRiver(V2 p, double margin) const {
    return p.x > river.x0 - margin && p.x < river.x1 + margin && p.z > river.z0 && p.z < river.z1;
  }
  // True when the ends lie on opposite sides of the river in x. bridge relies on this: it divides
  // by the difference of those x values.
  bool crossesRiver(int e) const {
    const V2 a = nodes[edges[e].a].p, b = nodes[edges[e].b].p;
    return (std::min(a.x, b.x) < river.x0 && std::max(a.x, b.x) > river.x1);
  }

  void bridge(int e) {
    const V2 a = nodes[edges[e].a].p, b = nodes[edges[e].b].p;
    const double dx = b.x - a.x;
    // Turns the x of each bank, plus 6 m, into metres along the edge. For a straight road from x =
    // 150 to x = 300 and a river from 210 to 240 this gives 54 and 96. On a road running the other
    // way sIn is the larger, so the next line sorts them.
    const double sIn = (river.x0 - 6 - a.x) / dx * edgeLength(e), sOut = (river.x1 + 6 - a.x) / dx * edgeLength(e);
    const double s0 = std::min(sIn, sOut), s1 = std::max(sIn, sOut);
    const double halfDeck = w / 2 + pav;
    const V2 mid = onEdge(e, (s0 + s1) / 2, 0);
    Mesh& m = sceneryAt(mid);
    Solid& sol = solidAt(mid);
    // The deck's underside and sides, the railings with posts.
    const V2 d = dirOf(e, true);
    // The top of the drawn deck comes to 0.03, below the pavement at 0.05 and the road at 0.08, so
    // it does not show through them.
    m.box(kConcrete, {mid.x, -0.9, mid.z}, 2 * halfDeck + 0.6, 0.93, s1 - s0, yawOf(d));
    sol.box({mid.x, -0.9, mid.z}, 2 * halfDeck + 0.6, 0.94, s1 - s0, yawOf(d));
    for (int side : {-1, 1}) {
      const V2 p0 = onEdge(e, s0, side * (halfDeck + 0.1)), p1 = onEdge(e, s1, side * (halfDeck + 0.1));
      const V2 c = (p0 + p1) * 0.5;
      m.box(kRail, {c.x, 0.95, c.z}, 0.15, 0.12, s1 - s0, yawOf(d));
      m.box(kRail, {c.x, 0.05, c.z}, 0.3, 0.35, s1 - s0, yawOf(d));
      // One solid strip 1.1 m high stands in for the whole railing; the posts and rails have no
      // collision shapes of their own.
      sol.box({c.x, 0.0, c.z}, 0.3, 1.1, s1 - s0, yawOf(d));
      // The extra centimetre keeps the last post when rounding leaves s just over s1.
      for (double s = s0; s <= s1 + 0.01; s += 3) {
        const V2 p = onEdge(e, s, side * (halfDeck + 0.1));
        m.box(kRail, {p.x, 0.05, p.z}, 0.12, 0.95, 0.12, yawOf(d));
      }
    }
  }

  // The banks of the river are a drop into the water: a low guard rail runs along both of
  // them and across the channel's ends, as on real riverside roads, so that a bus that runs
  // wide off a road is stopped at the bank instead of sliding in. It breaks only where a
  // bridge crosses, and meets the bridge's own railings there.
  void riverGuards() {
    const double halfDeck = w / 2 + pav, railAt = halfDeck + 0.1, off = 0.4, piece = 20;
    std::vector<std::pair<double, double>> gaps;  // z spans the bridges take on the banks
    for (std::size_t e = 0; e < edges.size(); ++e)
      if (crossesRiver(static_cast<int>(e))) {
        const V2 a = nodes[edges[e].a].p, b = nodes[edges[e].b].p;
        const double zMid = a.z + (b.z - a.z) * ((river.x0 + river.x1) / 2 - a.x) / (b.x - a.x);
        gaps.emplace_back(zMid - railAt, zMid + railAt);
      }
    std::sort(gaps.begin(), gaps.end());
    // One run of rail from `from` to `to` (metres along z, or along x for an end), cut into
    // pieces so that each lands in the chunk it stands in.
    auto run = [&](V2 from, V2 to) {
      const V2 d = to - from;
      const double len = std::sqrt(d.x * d.x + d.z * d.z);
      if (len < 0.5) return;
      const V2 u = d * (1 / len);
      const double yaw = yawOf(u);
      for (double s = 0; s < len - 1e-6; s += piece) {
        const double t = std::min(s + piece, len);
        const V2 c = from + u * ((s + t) / 2);
        Mesh& m = sceneryAt(c);
        m.box(kRail, {c.x, 0.0, c.z}, 0.35, 0.45, t - s, yaw);
        m.box(kRail, {c.x, 0.9, c.z}, 0.15, 0.14, t - s, yaw);
        for (double q = s; q < t - 1e-6; q += 4) {
          const V2 p = from + u * q;
          m.box(kRail, {p.x, 0.0, p.z}, 0.12, 0.95, 0.12, yaw);
        }
        solidAt(c).box({c.x, 0.0, c.z}, 0.35, 1.1, t - s, yaw);
      }
    };
    for (const double x : {river.x0 - off, river.x1 + off}) {
      double z = river.z0 - off;
      for (const auto& [g0, g1] : gaps) {
        run({x, z}, {x, g0});
        z = g1;
      }
      run({x, z}, {x, river.z1 + off});
    }
    for (const double z : {river.z0 - off, river.z1 + off}) run({river.x0 - off, z}, {river.x1 + off, z});
  }

  // Street lamps are objects of their own: a bus that clips one knocks it over and drives
  // on, and it stands up again where it was a few seconds later.
  struct Lamp {
    V2 at;
    double yaw;
  };
  std::vector<Lamp> lamps;
  void lamp(V2 p, V2 facing) { lamps.push_back({p, yawOf(facing)}); }

  Json lampsObject() const {
    // One shape for every lamp, in its own space: the arm reaches out along +z.
    Mesh m;
    m.box(kPole, {0, 0.05, 0}, 0.18, 6.5, 0.18);
    m.box(kPole, {0, 6.45, 0.45}, 0.12, 0.12, 1.9, 0);
    m.box(kLamp, {0, 6.2, 0.9}, 0.5, 0.25, 0.8, 0);
    const Json shape = staticMesh(m);
    Json group = object("Lamps");
    Json kids = Json::array();
    for (std::size_t i = 0; i < lamps.size(); ++i) {
      const Lamp& l = lamps[i];
      Json o = object("Lamp_" + std::to_string(i));
      o["layer"] = kLightPropLayer;
      o["position"] = Json::array({round2(l.at.x), 0.05, round2(l.at.z)});
      o["rotation"] = Json::array({0, round2(l.yaw), 0});
      o["components"] = Json::array(
          {shape,
           {{"kind", "BoxCollider"}, {"center", Json::array({0, 3.25, 0})}, {"size", Json::array({0.3, 6.5, 0.3})}},
           {{"kind", "Rigidbody"}, {"mass", 150.0}, {"angularDrag", 1.0}, {"drag", 0.2}},
           {{"kind", "Knockable"}}});
      kids.push_back(o);
    }
    group["children"] = kids;
    return group;
  }

  void tree(V2 p, double size) {
    Mesh& m = sceneryAt(p);
    const Paint& leaves = kLeaves[rng.pick(4)];
    const double yaw = rng.range(0, 90);
    // The crown starts above the roof of the tallest bus, so that a bus under a tree's
    // branches never drives through its leaves; only the trunk stands in the way.
    const double lift = std::max(0.0, kCrownClearance - 1.6 * size);
    m.prism(kTrunk, {p.x, 0, p.z}, 0.25 * size, 0, 2.2 * size + lift, 4, yaw, false);
    // The crown: an eight-sided cone over a short drum reads as foliage from every side.
    m.prism(leaves, {p.x, 1.6 * size + lift, p.z}, 1.6 * size, 1.6 * size, 1.0 * size, 6, yaw, false);
    m.prism(leaves, {p.x, 2.6 * size + lift, p.z}, 1.6 * size, 0.0, 2.6 * size, 6, yaw, true);
    solidAt(p).box({p.x, 0, p.z}, 0.5 * size, 2.5, 0.5 * size);
  }

  void car(V2 p, double yaw, bool solid) {
    Mesh& m = sceneryAt(p);
    const Paint& body = kCars[rng.pick(7)];
    m.box(body, {p.x, 0.3, p.z}, 1.8, 0.75, 4.2, yaw);
    const double c = std::cos(yaw * kPi / 180), s = std::sin(yaw * kPi / 180);
    // {s, c} is the way the car faces, so the cab sits 0.3 m behind the middle. Its sides are
    // glass, and passing `body` as the top paint gives it a roof in the car's colour.
    const V2 cab = p + V2{s, c} * -0.3;
    m.box(kGlass, {cab.x, 1.05, cab.z}, 1.6, 0.6, 2.2, yaw, &body);
    for (int i = 0; i < 4; ++i) {
      const double lx = (i & 1) ? 0.8 : -0.8, lz = (i & 2) ? 1.3 : -1.3;
      m.box(kTyre, {p.x + lx * c + lz * s, 0, p.z - lx * s + lz * c}, 0.3, 0.6, 0.6, yaw);
    }
    if (solid) solidAt(p).box({p.x, 0, p.z}, 1.8, 1.6, 4.2, yaw);
  }

  // A named pose that town writes out under "Places". The yaw is in degrees, as yawOf gives it.
  struct Place {
    std::string name;
    V2 at;
    double yaw;
  };
  std::vector<Place> places;

  void layby(const LayBy& l) {
    const double half = w / 2;
    const int e = l.edge;
    const double L = edgeLength(e);
    // In the edge's own numbers: along from its first node, across to its right.
    const double s = l.forward ? l.at : L - l.at - l.length;
    // +1 puts the bay right of the edge's own direction and -1 left. On a 100 m edge a 24 m bay at
    // 30 begins at s = 30 when travel follows the edge, and at 100 - 30 - 24 = 46 when it runs
    // against it, where side 1 then means the edge's left.
    const double sgn = (l.forward ? 1 : -1) * l.side;
    auto at = [&](double along, double across) { return onEdge(e, along, sgn * across); };
    const double taper = 6;
    // The bay starts 0.05 m inside the road, so the two surfaces overlap and leave no gap. It
    // tapers over 6 m at both ends, and the outline is convex, as the fan needs.
    std::vector<V2> bay{at(s - taper, half - 0.05), at(s, half + l.depth), at(s + l.length, half + l.depth),
                        at(s + l.length + taper, half - 0.05)};
    const V2 mid = at(s + l.length / 2, half + l.depth / 2);
    const auto c = chunkOf(mid.x, mid.z);
    roadSurface[c].flat(kAsphalt, bay, 0.08);
    roadSolids[c].flat(bay, 0.08);
    // The pavement steps back behind the bay.
    std::vector<V2> walk{at(s - taper, half + l.depth), at(s + l.length + taper, half + l.depth),
                         at(s + l.length + taper, half + l.depth + pav), at(s - taper, half + l.depth + pav)};
    scenery[c].flat(kPavement, walk, 0.05);
    // Bay markings: a yellow box edge.
    Mesh& mk = marks[c];
    mk.flat(kYellow, {at(s, half + 0.1), at(s + l.length, half + 0.1), at(s + l.length, half + 0.3), at(s, half + 0.3)},
            0.1);
    mk.flat(kYellow,
            {at(s, half + l.depth - 0.3), at(s + l.length, half + l.depth - 0.3),
             at(s + l.length, half + l.depth - 0.1), at(s, half + l.depth - 0.1)},
            0.1);
    // Reserves the bay, the pavement behind it and 4 m more. This has to happen before fillBlock
    // puts houses there.
    keepOut.push_back(box2(at(s - taper, half), at(s + l.length + taper, half + l.depth + pav + 4)));
    // The pose faces the direction of travel, which may be against the edge's own.
    places.push_back({l.name, mid, yawOf(dirOf(e, l.forward))});
    // rfind with position 0 tests for a prefix only: bays whose names begin with "Stop" get a
    // shelter, on the pavement 1.6 m behind the bay.
    if (l.name.rfind("Stop", 0) == 0)
      shelter(at(s + l.length / 2, half + l.depth + 1.6), rightOf(dirOf(e, true)) * sgn);
  }
  // Takes any two opposite corners in either order, so the callers need not know which way their
  // street runs.
  static Rect box2(V2 a, V2 b) {
    return {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.z, b.z), std::max(a.z, b.z)};
  }

  // A bus shelter on the pavement, open to the road; `away` points from the road to its back.
  void shelter(V2 p, V2 away) {
    Mesh& m = sceneryAt(p);
    const V2 along = rightOf(away);
    const double yaw = yawOf(away);  // local z away from the road, local x along it
    const V2 back = p + away * 0.9;
    m.box(kGlass, {back.x, 0.05, back.z}, 7.5, 2.4, 0.08, yaw);
    m.box(kPole, {p.x, 2.5, p.z}, 8, 0.15, 2.2, yaw);
    for (int k : {-1, 1}) {
      const V2 q = back + along * (3.8 * k);
      m.box(kPole, {q.x, 0.05, q.z}, 0.12, 2.5, 0.12, yaw);
    }
    const V2 sign = p + along * 5.0 - away * 0.6;
    m.box(kPole, {sign.x, 0.05, sign.z}, 0.1, 3.0, 0.1, yaw);
    m.box(kStopSign, {sign.x, 2.4, sign.z}, 0.08, 0.9, 0.9, yaw);
    // One block covers the whole shelter, its open front included, so a bus cannot drive in under
    // the roof.
    solidAt(p).box({p.x, 0, p.z}, 8, 2.6, 2.2, yaw);
  }

  // ---- buildings
  void building(V2 c, double front, double depth, double height, V2 facing, const Paint& wallsPaint, int roof) {
    Mesh& m = sceneryAt(c);
    const double yaw = yawOf(facing);
    // Local x across the front, local z toward the street.
    m.box(wallsPaint, {c.x, 0, c.z}, front, height, depth, yaw, &kRoofFlat);
    // With roof 0 the box keeps its plain flat top. 1 adds a slab that stands out 0.2 m on each
    // side, and 2 a pitched roof. Only the pitched one draws from rng, for its tiles.
    if (roof == 1) {
      m.box(kRoofFlat, {c.x, height, c.z}, front + 0.4, 0.6, depth + 0.4, yaw, &kRoofFlat);
    } else if (roof == 2) {
      m.gable(kRoofTiles[rng.pick(4)], {c.x, height, c.z}, front + 0.6, depth + 0.6, std::min(front, depth) * 0.35,
              yaw);
    }
    // The door stands 0.04 m in front of the wall, because two faces in the same plane would
    // flicker.
    const V2 door = c + facing * (depth / 2 + 0.04);
    const V2 across = rightOf(facing) * 0.8;
    const V2 d0 = door - across, d1 = door + across;
    m.quad(kDoor, {d1.x, 0.05, d1.z}, {d1.x, 2.4, d1.z}, {d0.x, 2.4, d0.z}, {d0.x, 0.05, d0.z});
    solidAt(c).box({c.x, 0, c.z}, front, height, depth, yaw);
  }

  void fillBlock(const Rect& b, const std::string& style) {
    // Steps in from the middle of a street past half the road, the pavement and a strip of 1.5 m:
    // 10.5 m with 12 m roads and 3 m pavements. The block's bounds are thus treated as lying on
    // the street centres.
    const double inset = w / 2 + pav + 1.5;
    const Rect in{b.x0 + inset, b.x1 - inset, b.z0 + inset, b.z1 - inset};
    // These values hold for any style that is not named below.
    double hMin = 7, hMax = 16, dMin = 12, dMax = 18;
    int roof = 1;
    if (style == "houses") hMin = 5, hMax = 8, dMin = 9, dMax = 12, roof = 2;
    if (style == "downtown") hMin = 14, hMax = 34, dMin = 16, dMax = 22;
    if (style == "riverside") hMin = 6, hMax = 12;
    const double maxDepth = dMax;
    // Each side runs along a street; the north and south rows take the corners.
    struct Side {
      // Houses are set out from `start` along `dir`, and `facing` points out to the street.
      V2 start, dir, facing;
      double length;
    };
    std::vector<Side> sides;
    const bool westOpen = style != "riverside";
    sides.push_back({{in.x0, in.z0}, {1, 0}, {0, -1}, in.x1 - in.x0});  // south row faces south
    sides.push_back({{in.x1, in.z1}, {-1, 0}, {0, 1}, in.x1 - in.x0});  // north row faces north
    // The east and west rows are shortened by the greatest depth at both ends, so they cannot run
    // into the houses on the corners. In a shallow block the length may be negative, and the loop
    // below then places nothing.
    sides.push_back({{in.x1, in.z0 + maxDepth}, {0, 1}, {1, 0}, in.z1 - in.z0 - 2 * maxDepth});  // east
    if (westOpen) sides.push_back({{in.x0, in.z1 - maxDepth}, {0, -1}, {-1, 0}, in.z1 - in.z0 - 2 * maxDepth});
    for (const Side& sd : sides) {
      double s = 0;
      while (s < sd.length - 6) {
        // The front is cut to what is left of the row. The loop ends when 6 m or less remain, so
        // no sliver of a house is built.
        const double front =
            std::min(sd.length - s, rng.range(style == "houses" ? 10 : 14, style == "downtown" ? 30 : 24));
        // Depth and gap are drawn before the plot is tested, while height, paint and roof are
        // drawn only for a plot that is free. Changing a reserved area can therefore alter the
        // houses that come after it.
        const double depth = rng.range(dMin, dMax);
        const double gap = style == "houses" ? rng.range(2, 5) : rng.range(0, 1.5);
        if (front < 6) break;
        const V2 frontMid = sd.start + sd.dir * (s + front / 2);
        const V2 centre = frontMid - sd.facing * (depth / 2);
        const Rect foot = box2(frontMid + sd.dir * (front / 2), frontMid - sd.dir * (front / 2) - sd.facing * depth);
        bool blocked = false;
        for (const Rect& k : keepOut) blocked = blocked || k.overlaps(foot);
        if (!blocked) {
          const double h = rng.range(hMin, hMax);
          const Paint& wp = kWalls[rng.pick(10)];
          // Heights become whole storeys of 3 m plus 1: a draw of 14.6 rounds to 5 storeys and
          // gives 16. The centimetre off the front keeps the side walls of neighbours apart when
          // the gap is almost nothing.
          building(centre, front - 0.01, depth, std::round(h / 3) * 3 + 1, sd.facing, wp,
                   roof == 2 ? 2 : (rng.next() < 0.6 ? 1 : 0));
        }
        s += front + gap;
      }
    }
    // The yard in the middle: trees on grass.
    const Rect yard{in.x0 + maxDepth + 4, in.x1 - maxDepth - 4, in.z0 + maxDepth + 4, in.z1 - maxDepth - 4};
    // A block too narrow for its two rows has no yard left and gets no trees.
    if (yard.x1 > yard.x0 && yard.z1 > yard.z0) {
      // One try for every 250 square metres; a try that lands in a reserved area is not repeated.
      const int n = static_cast<int>((yard.x1 - yard.x0) * (yard.z1 - yard.z0) / 250);
      for (int i = 0; i < n; ++i) {
        // Values in braces are evaluated from left to right, so x is drawn before z with any
        // compiler. As arguments in round brackets the order would not be fixed.
        const V2 p{rng.range(yard.x0, yard.x1), rng.range(yard.z0, yard.z1)};
        bool blocked = false;
        for (const Rect& k : keepOut) blocked = blocked || k.contains(p);
        if (!blocked) tree(p, rng.range(0.9, 1.4));
      }
    }
  }

  void buildHotel() {
    const Json& h = desc.at("hotel");
    const Rect r{h.at("x").at(0), h.at("x").at(1), h.at("z").at(0), h.at("z").at(1)};
    const double height = h.at("height");
    const V2 c{(r.x0 + r.x1) / 2, (r.z0 + r.z1) / 2};
    Mesh& m = sceneryAt(c);
    m.box(kHotel, {c.x, 0, c.z}, r.x1 - r.x0, height, r.z1 - r.z0, 0, &kRoofFlat);
    m.box(kRoofFlat, {c.x, height, c.z}, r.x1 - r.x0 + 0.6, 0.8, r.z1 - r.z0 + 0.6, 0);
    // Sign on the roof edge and an awning over the entrance, facing the street (south).
    m.box(kHotelSign, {c.x, height + 0.8, r.z0 + 0.4}, 16, 3, 0.5, 0);
    m.box(kAwning, {c.x, 3.4, r.z0 - 2}, 12, 0.3, 4, 0);
    for (int k : {-1, 1}) m.box(kPole, {c.x + k * 5.8, 0.05, r.z0 - 3.8}, 0.2, 3.4, 0.2, 0);
    m.box(kGlass, {c.x, 0.05, r.z0 - 0.05}, 8, 3, 0.12, 0);
    solidAt(c).box({c.x, 0, c.z}, r.x1 - r.x0, height, r.z1 - r.z0, 0);
    // The reserved area reaches 8 m out in front, on the street side, to cover the awning and the
    // valet stand.
    keepOut.push_back({r.x0 - 2, r.x1 + 2, r.z0 - 8, r.z1 + 2});
    // The valet stand beside the entrance bay.
    const V2 v{r.x1 - 4, r.z0 - 5};
    // A yaw of 180 faces -z, the street in front of the hotel.
    places.push_back({"ValetStand", v, 180});
    places.push_back({"HotelEntrance", {c.x, r.z0 - 1.5}, 180});
    m.box(kAwning, {v.x, 0.05, v.z}, 1.2, 1.1, 0.8, 0);
    m.box(kPole, {v.x, 1.15, v.z}, 1.3, 0.08, 0.9, 0);
    m.box(kHotelSign, {v.x + 0.9, 0.05, v.z}, 0.08, 2.2, 0.08, 0);
  }

  void buildCarPark() {
    const Json& p = desc.at("carPark");
    const Rect r{p.at("x").at(0), p.at("x").at(1), p.at("z").at(0), p.at("z").at(1)};
    const int bays = p.at("bays");
    const V2 c{(r.x0 + r.x1) / 2, (r.z0 + r.z1) / 2};
    std::vector<V2> q{{r.x0, r.z0}, {r.x1, r.z0}, {r.x1, r.z1}, {r.x0, r.z1}};
    const auto ch = chunkOf(c.x, c.z);
    roadSurface[ch].flat(kAsphalt, q, 0.08);
    roadSolids[ch].flat(q, 0.08);
    keepOut.push_back({r.x0 - 2, r.x1 + 2, r.z0 - 2, r.z1 + 2});
    // Bays along the east side, nose to the east; every other one holds a parked car.
    Mesh& mk = marks[ch];
    // Two metres stay free at each end of the row, and the bays share the rest.
    const double bayW = (r.z1 - r.z0 - 4) / bays;
    // One line more than there are bays, so that the last bay is closed too.
    for (int i = 0; i <= bays; ++i) {
      const double z = r.z0 + 2 + i * bayW;
      mk.flat(kMarking, {{r.x1 - 12, z - 0.08}, {r.x1 - 1, z - 0.08}, {r.x1 - 1, z + 0.08}, {r.x1 - 12, z + 0.08}},
              0.1);
    }
    // Numbers the free bays without gaps. With five bays, those at i = 0, 2 and 4 are free and
    // become CarParkBay1 to CarParkBay3.
    int free = 0;
    for (int i = 0; i < bays; ++i) {
      const V2 bay{r.x1 - 6.5, r.z0 + 2 + (i + 0.5) * bayW};
      if (i % 2 == 1)
        car(bay, 90, true);
      else
        places.push_back({"CarParkBay" + std::to_string(++free), bay, 90});
    }
    places.push_back({"CarParkEntrance", {r.x0 + 3, 0}, 90});
    // Bays along the west side too, all taken.
    for (int i = 0; i < bays; ++i) {
      const double z = r.z0 + 2 + i * bayW;
      mk.flat(kMarking, {{r.x0 + 1, z - 0.08}, {r.x0 + 8, z - 0.08}, {r.x0 + 8, z + 0.08}, {r.x0 + 1, z + 0.08}}, 0.1);
      // The middle bay of this row gets no car, and no place is recorded for it either.
      if (i != bays / 2) car({r.x0 + 4.5, z + bayW / 2}, -90, true);
    }
  }

  void buildPark() {
    const Json& p = desc.at("park");
    const Rect b{p.at("x").at(0), p.at("x").at(1), p.at("z").at(0), p.at("z").at(1)};
    const double inset = w / 2 + pav + 0.5;
    const Rect in{b.x0 + inset, b.x1 - inset, b.z0 + inset, b.z1 - inset};
    const V2 c{(b.x0 + b.x1) / 2, (b.z0 + b.z1) / 2};
    Mesh& m = sceneryAt(c);
    // Grass, paths and pond are stacked at rising heights, so the later ones cover the earlier
    // ones where they cross.
    m.flat(kPark, {{in.x0, in.z0}, {in.x1, in.z0}, {in.x1, in.z1}, {in.x0, in.z1}}, 0.03);
    // Cross paths and a pond in the middle.
    m.flat(kPath, {{in.x0, c.z - 2}, {in.x1, c.z - 2}, {in.x1, c.z + 2}, {in.x0, c.z + 2}}, 0.045);
    m.flat(kPath, {{c.x - 2, in.z0}, {c.x + 2, in.z0}, {c.x + 2, in.z1}, {c.x - 2, in.z1}}, 0.045);
    std::vector<V2> pond;
    for (int i = 0; i < 20; ++i) pond.push_back(c + V2{std::cos(i * kPi / 10) * 14, std::sin(i * kPi / 10) * 10});
    m.flat(kWater, pond, 0.06);
    // A low fence with gaps where the paths meet the pavements.
    for (int side = 0; side < 4; ++side) {
      const V2 a = side == 0   ? V2{in.x0, in.z0}
                   : side == 1 ? V2{in.x1, in.z0}
                   : side == 2 ? V2{in.x1, in.z1}
                               : V2{in.x0, in.z1};
      const V2 bb = side == 0   ? V2{in.x1, in.z0}
                    : side == 1 ? V2{in.x1, in.z1}
                    : side == 2 ? V2{in.x0, in.z1}
                                : V2{in.x0, in.z0};
      const V2 d = unit(bb - a);
      const double L = len(bb - a);
      // Panels of 2.5 m; s + 1.25 is a panel's middle. Those whose middle is less than 4 m from
      // the centre of the side are left out to open the gate, and the last one is shortened to end
      // at the corner.
      for (double s = 0; s < L; s += 2.5) {
        if (std::abs(s + 1.25 - L / 2) < 4) continue;
        const V2 p0 = a + d * s, p1 = a + d * std::min(s + 2.5, L);
        m.wall(kFence, p0, p1, 0.3, 0.9);
      }
    }
    // Seventy tries, not seventy trees: a point near a path or the pond is passed over.
    for (int i = 0; i < 70; ++i) {
      const V2 q{rng.range(in.x0 + 3, in.x1 - 3), rng.range(in.z0 + 3, in.z1 - 3)};
      if (std::abs(q.x - c.x) < 4 || std::abs(q.z - c.z) < 4) continue;
      // An ellipse 3 m larger each way than the pond's 14 by 10, so trunks stay off the water's
      // edge.
      if (std::pow((q.x - c.x) / 17, 2) + std::pow((q.z - c.z) / 13, 2) < 1) continue;
      tree(q, rng.range(1.0, 1.6));
    }
    for (int k : {-1, 1}) m.box(kTrunk, {c.x + k * 8, 0, c.z + 3}, 1.8, 0.5, 0.6, 0);  // benches
    // The whole block is reserved, for the forest belt that is planted later.
    keepOut.push_back(b);
  }

  // ---- checkpoint routes
  int edgeBetween(int a, int b) const {
    for (int e : nodes[a].edges)
      if ((edges[e].a == a && edges[e].b == b) || (edges[e].a == b && edges[e].b == a)) return e;
    return -1;
  }

  static Json meshBox(const std::string& name, V3 at, V3 scale, const std::string& mesh, const std::string& color) {
    return {
        {"name", name},
        {"position", Json::array({round2(at.x), round2(at.y), round2(at.z)})},
        {"scale", Json::array({round2(scale.x), round2(scale.y), round2(scale.z)})},
        {"components",
         Json::array({{{"kind", "MeshRenderer"}, {"mesh", mesh}, {"materials", Json::array({{{"color", color}}})}}})}};
  }
  // Works on its own copy and returns it, so the calls can be nested. The height is 0, on the
  // ground.
  static Json pose(Json o, V2 p, double yaw) {
    o["position"] = Json::array({round2(p.x), 0, round2(p.z)});
    o["rotation"] = Json::array({0, round2(yaw), 0});
    return o;
  }
  static Json trigger(V3 size, V3 center) {
    return {{"kind", "BoxCollider"},
            {"isTrigger", true},
            {"size", Json::array({size.x, size.y, size.z})},
            {"center", Json::array({center.x, center.y, center.z})}};
  }

  Json gate(int n, V2 p, double yaw) const {
    Json g = pose(object("Gate" + std::to_string(n)), p, yaw);
    if (n > 1) g["active"] = false;
    g["components"] = Json::array({{{"kind", "GuideTarget"}, {"label", "Checkpoint"}, {"what", "gate"}}});
    Json trig = object("Trigger");
    trig["tag"] = "checkpoint";
    trig["position"] = Json::array({0, 3, 0});
    trig["components"] = Json::array({trigger({14, 6, 3}, {0, 0, 0})});
    // The banner stands clear of the chase camera, which rides 7 m over the bus.
    g["children"] = Json::array({trig, meshBox("LeftPost", {-7, 4.5, 0}, {0.6, 4.5, 0.6}, "cylinder", "#ffffff"),
                                 meshBox("RightPost", {7, 4.5, 0}, {0.6, 4.5, 0.6}, "cylinder", "#ffffff"),
                                 meshBox("Banner", {0, 9.1, 0}, {14.6, 1, 0.3}, "box", "#ff8c1a")});
    return g;
  }

  Json finalPosition(V2 p, double yaw) const {
    Json f = pose(object("FinalPosition"), p, yaw);
    f["tag"] = "stuntfinalposition";
    f["components"] =
        Json::array({trigger({12, 6, 10}, {0, 3, 0}), {{"kind", "GuideTarget"}, {"order", 1}, {"label", "Finish"}}});
    Json pad = meshBox("Pad", {0, 0.12, 0}, {12, 0.02, 10}, "box", "#3cb44b");
    // Swaps the plain material meshBox made for a see-through one. It relies on meshBox putting
    // its renderer first, with a single material.
    pad["components"][0]["materials"][0] = {{"color", "#3cb44b99"}, {"transparent", true}};
    Json finish = object("Finish");
    finish["tag"] = "Finish";
    finish["components"] =
        Json::array({{{"kind", "Animation"}, {"clips", Json::array({"FinishWave"})}, {"clip", "FinishWave"}}});
    finish["children"] = Json::array({meshBox("ArchL", {-7, 4.7, 0}, {0.8, 4.7, 0.8}, "cylinder", "#d0d0d0"),
                                      meshBox("ArchR", {7, 4.7, 0}, {0.8, 4.7, 0.8}, "cylinder", "#d0d0d0"),
                                      meshBox("ArchTop", {0, 9.6, 0}, {15, 1.2, 0.6}, "box", "#e6194b"),
                                      meshBox("Flag", {0, 10.9, 0}, {4, 1.4, 0.1}, "box", "#ffffff")});
    f["children"] = Json::array({pad, finish});
    return f;
  }

  // A closed branch: a striped barrier across the road with a no-entry sign; driving
  // through it loses the level. From the junction to the barrier the HUD warns, so that a
  // player who took the wrong turn has the length of the stretch to turn back.
  Json wrongWay(int n, V2 p, double yaw, double warnFor) const {
    Json w = pose(object("WrongWay" + std::to_string(n)), p, yaw);
    w["tag"] = "stuntfail";
    w["components"] =
        Json::array({trigger({14, 6, 3}, {0, 3, 1.5}), {{"kind", "FailReason"}, {"reason", "Wrong way"}}});
    Json kids = Json::array();
    for (int i = 0; i < 6; ++i)
      kids.push_back(meshBox("Stripe" + std::to_string(i), {-5.5 + 2.2 * i, 1.0, 0}, {2.2, 0.5, 0.15}, "box",
                             i % 2 ? "#ffffff" : "#d62828"));
    for (int k : {-1, 1})
      kids.push_back(meshBox(k < 0 ? "PostL" : "PostR", {k * 6.8, 0.6, 0}, {0.2, 0.6, 0.2}, "cylinder", "#333333"));
    kids.push_back(meshBox("SignPole", {0, 1.6, -0.1}, {0.12, 0.6, 0.12}, "cylinder", "#333333"));
    Json sign = meshBox("Sign", {0, 2.9, -0.2}, {1.4, 0.04, 1.4}, "cylinder", "#d62828");
    sign["rotation"] = Json::array({90, 0, 0});
    kids.push_back(sign);
    kids.push_back(meshBox("SignBar", {0, 2.9, -0.25}, {0.9, 0.22, 0.05}, "box", "#ffffff"));
    // The warning lasts until the bus is through the barrier and the level is lost.
    Json warn = object("Warning");
    warn["position"] = Json::array({0, 0, round2((3 - warnFor) / 2)});
    warn["components"] = Json::array(
        {{{"kind", "WarningZone"}, {"size", Json::array({round2(this->w + 2 * pav), round2(warnFor + 3)})}}});
    kids.push_back(warn);
    w["children"] = kids;
    return w;
  }

  // A reset point (tag "Checkpoint"): the HUD's RESET puts the bus back here, in the
  // right-hand lane and facing on along the route. Its first child is the marker that goes
  // once the bus has passed.
  Json resetPoint(int n, V2 p, double yaw) const {
    Json r = pose(object("ResetPoint" + std::to_string(n)), p, yaw);
    r["position"][1] = 0.5;
    r["tag"] = "Checkpoint";
    r["components"] = Json::array({trigger({w + 2 * pav, 6, 4}, {0, 2.5, 0})});
    Json marker = meshBox("Marker", {0, -0.37, 0}, {2.4, 0.02, 2.4}, "cylinder", "#ffd700");
    marker["components"][0]["materials"][0] = {{"color", "#ffd70099"}, {"transparent", true}};
    r["children"] = Json::array({marker});
    return r;
  }

  // How far into a closed branch its barrier stands, from the junction's edge: a bus warned
  // as it turns in at 60 km/h has over three seconds to stop and turn back. A short branch
  // keeps its barrier clear of the junction at its far end.
  static constexpr double kWrongWayIn = 60;
  struct Closed {
    V2 p;
    double yaw;
    double warnFor;  // metres of branch the warning covers, from the junction's edge
  };
  Closed closedBranch(const Node& n, int e) const {
    const Edge& ed = edges[e];
    const Node& far = nodes[ed.a].name == n.name ? nodes[ed.b] : nodes[ed.a];
    const double in = std::min(kWrongWayIn, len(far.p - n.p) - n.trim - far.trim - 8);
    const V2 d = awayFrom(n, e);
    return {n.p + d * (n.trim + in), yawOf(d), in};
  }

  Json routeObjectives(const Json& r) const {
    std::vector<int> path;
    for (const Json& n : r.at("path")) {
      auto it = byName.find(n.get<std::string>());
      if (it == byName.end()) throw std::runtime_error("routes: no node named " + n.get<std::string>());
      path.push_back(it->second);
    }
    std::vector<int> used;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      const int e = edgeBetween(path[i], path[i + 1]);
      if (e < 0)
        throw std::runtime_error("routes: no road from " + nodes[path[i]].name + " to " + nodes[path[i + 1]].name);
      used.push_back(e);
    }
    auto along = [&](std::size_t leg, double s) {  // s metres from path[leg] toward path[leg + 1]
      const V2 a = nodes[path[leg]].p, b = nodes[path[leg + 1]].p;
      return a + unit(b - a) * s;
    };
    auto heading = [&](std::size_t leg) { return unit(nodes[path[leg + 1]].p - nodes[path[leg]].p); };
    const double startAt = r.at("startAt"), finishAt = r.at("finishAt");
    const std::size_t last = path.size() - 2;
    struct G {
      V2 p;
      double yaw;
      double distance;  // along the route
    };
    std::vector<G> gates;
    double travelled = -startAt;
    for (std::size_t leg = 0; leg <= last; ++leg) {
      const double L = len(nodes[path[leg + 1]].p - nodes[path[leg]].p);
      const double from = leg == 0 ? startAt : 0, to = leg == last ? finishAt : L;
      const double yaw = yawOf(heading(leg));
      // Just past every junction the route goes through, then along the street.
      if (leg > 0)
        gates.push_back({along(leg, nodes[path[leg]].trim + 14), yaw, travelled + nodes[path[leg]].trim + 14});
      const double span = to - from;
      const int inner = static_cast<int>(std::floor(span / 110));
      for (int k = 1; k <= inner; ++k) {
        const double s = from + span * k / (inner + 1);
        gates.push_back({along(leg, s), yaw, travelled + s});
      }
      travelled += L;
    }
    const double total = travelled - (len(nodes[path[last + 1]].p - nodes[path[last]].p) - finishAt);
    std::vector<G> kept;
    for (const G& g : gates) {
      if (g.distance < 30 || g.distance > total - 30) continue;
      if (!kept.empty() && g.distance - kept.back().distance < 40) continue;
      kept.push_back(g);
    }
    Json gateList = Json::array();
    for (std::size_t i = 0; i < kept.size(); ++i)
      gateList.push_back(gate(static_cast<int>(i) + 1, kept[i].p, kept[i].yaw));
    Json gatesObj = object("Gates");
    gatesObj["tag"] = "CheckpointRoute";
    gatesObj["children"] = gateList;

    // A reset point a little past every gate, so that a bus put back there is clear of it.
    Json resets = object("ResetPoints");
    resets["children"] = Json::array();
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const V2 d{std::sin(kept[i].yaw * kPi / 180), std::cos(kept[i].yaw * kPi / 180)};
      resets["children"].push_back(
          resetPoint(static_cast<int>(i) + 1, kept[i].p + d * 6 + rightOf(d) * (w / 4), kept[i].yaw));
    }

    Json kids = Json::array({gatesObj, finalPosition(along(last, finishAt), yawOf(heading(last))), resets});
    // Wrong turns: where the route turns at a junction, the branches it does not take are
    // closed a little way in.
    int wrong = 0;
    for (std::size_t k = 1; k + 1 < path.size(); ++k) {
      const Node& n = nodes[path[k]];
      if (n.edges.size() < 3) continue;
      const V2 in = heading(k - 1), out = heading(k);
      if (dot(in, out) > 0.9) continue;  // straight on
      for (int e : n.edges) {
        if (std::find(used.begin(), used.end(), e) != used.end()) continue;
        const Closed c = closedBranch(n, e);
        kids.push_back(wrongWay(++wrong, c.p, c.yaw, c.warnFor));
      }
    }
    Json o = object("Objectives");
    o["children"] = kids;
    return o;
  }

  // ---- ground, river, hills
  double hillRadius(V2 p) const {
    // Distance measured on a rounded square. With power 4 the point (400, 0) is at 400, while
    // (300, 300) is at about 357, though its plain distance is 424. The ring of hills is built to
    // the same shape.
    return std::pow(std::pow(std::abs(p.x), hillPower) + std::pow(std::abs(p.z), hillPower), 1 / hillPower);
  }

  Json groundObject() {
    // Grass to the horizon, with the river's channel left open.
    Mesh g;
    // Far enough that the fog hides its edge, short of the arcade tracks out at x = 3000.
    const double far = 1500;
    const Rect rv = river;
    // Two strips cover the whole length left and right of the river, and two short ones fill in
    // beyond its ends. The collision shape is made from the same mesh, so the channel is open
    // there too.
    g.flat(kGrass, {{-far, -far}, {rv.x0, -far}, {rv.x0, far}, {-far, far}}, 0);
    g.flat(kGrass, {{rv.x1, -far}, {far, -far}, {far, far}, {rv.x1, far}}, 0);
    g.flat(kGrass, {{rv.x0, -far}, {rv.x1, -far}, {rv.x1, rv.z0}, {rv.x0, rv.z0}}, 0);
    g.flat(kGrass, {{rv.x0, rv.z1}, {rv.x1, rv.z1}, {rv.x1, far}, {rv.x0, far}}, 0);
    Solid s;
    s.add(g);
    Json o = object("Ground");
    o["components"] = Json::array({staticMesh(g), meshCollider(s)});
    return o;
  }

  Json riverObject() {
    Mesh m;
    const Rect r = river;
    m.flat(kWater, {{r.x0, r.z0}, {r.x1, r.z0}, {r.x1, r.z1}, {r.x0, r.z1}}, riverWater);
    // Banks: the channel's walls and its ends, facing the water.
    m.quad(kBank, {r.x0, riverBed, r.z0}, {r.x0, 0, r.z0}, {r.x0, 0, r.z1}, {r.x0, riverBed, r.z1});
    m.quad(kBank, {r.x1, riverBed, r.z1}, {r.x1, 0, r.z1}, {r.x1, 0, r.z0}, {r.x1, riverBed, r.z0});
    m.quad(kBank, {r.x1, riverBed, r.z0}, {r.x1, 0, r.z0}, {r.x0, 0, r.z0}, {r.x0, riverBed, r.z0});
    m.quad(kBank, {r.x0, riverBed, r.z1}, {r.x0, 0, r.z1}, {r.x1, 0, r.z1}, {r.x1, riverBed, r.z1});
    Solid s;
    s.add(m);
    s.flat({{r.x0, r.z0}, {r.x1, r.z0}, {r.x1, r.z1}, {r.x0, r.z1}}, riverBed);
    Json o = object("River");
    o["components"] = Json::array({staticMesh(m), meshCollider(s)});
    // A bus in the water has lost: the same fail zone as a route's.
    Json fail = object("RiverFail");
    fail["tag"] = "stuntfail";
    fail["position"] = Json::array({round2((r.x0 + r.x1) / 2), round2(riverBed), round2((r.z0 + r.z1) / 2)});
    fail["components"] =
        Json::array({{{"kind", "BoxCollider"},
                      {"isTrigger", true},
                      {"size", Json::array({r.x1 - r.x0, 2 * (riverWater + 0.6 - riverBed), r.z1 - r.z0})},
                      {"center", Json::array({0, 0, 0})}},
                     {{"kind", "FailReason"}, {"reason", "In the water"}}});
    o["children"] = Json::array({fail});
    return o;
  }

  Json hillsObject() {
    // A ring of hills around the town, steep on the town's side; the ground goes on beyond.
    Mesh m;
    const int segments = 144;
    // Distances outward from hillInner, matched one for one with the heights below; the two lists
    // must stay the same length.
    const std::vector<double> radii{0, 10, 24, 42, 70, 120, 200, 320};
    const std::vector<double> heights{0, 9, 24, 36, 44, 40, 20, 0};
    auto height = [&](double a, std::size_t k) {
      // The sines take whole multiples of the angle, so the ring closes on itself. Their factors
      // add up to 0.62, which keeps the wobble at 0.38 or more and the hills above the ground.
      const double wobble = 1 + 0.3 * std::sin(3 * a + 0.5) + 0.2 * std::sin(7 * a + 1.3) + 0.12 * std::sin(13 * a);
      return heights[k] * wobble;
    };
    auto point = [&](double a, std::size_t k) {
      const double c = std::cos(a), s = std::sin(a);
      // With power 4 the exponent is 0.5, so x^4 + z^4 comes to r^4 and the point lies at
      // hillRadius r. The signs are put back separately, since pow needs a base that is not
      // negative.
      const double e = 2 / hillPower;
      const double r = hillInner + radii[k] * (1 + 0.15 * std::sin(5 * a));
      const double x = r * (c < 0 ? -1 : 1) * std::pow(std::abs(c), e);
      const double z = r * (s < 0 ? -1 : 1) * std::pow(std::abs(s), e);
      // The innermost ring lies 0.3 m under the ground, so the slope rises out of the grass
      // without a gap.
      return V3{x, k == 0 ? -0.3 : height(a, k), z};
    };
    for (int i = 0; i < segments; ++i) {
      const double a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
      for (std::size_t k = 0; k + 1 < radii.size(); ++k) {
        const Paint& p = k >= 3 && k <= 4 ? kHillHigh : kHill;
        // Counter-clockwise seen from above (outward is +r, angle grows toward +z).
        m.quad(p, point(a0, k), point(a1, k), point(a1, k + 1), point(a0, k + 1));
      }
    }
    // Trees on the lower slopes and in the belt between the town and the hills.
    Solid s;
    s.add(m);
    Json o = object("Hills");
    o["components"] = Json::array({staticMesh(fixWinding(m)), meshCollider(s)});
    return o;
  }

  // Hill quads were built without regard to which way is up: turn every triangle to face up.
  static Mesh fixWinding(Mesh m) {
    for (auto& [paint, t] : m.tris)
      for (std::size_t i = 0; i < t.size(); i += 3) {
        const V3 a = m.v[t[i]], b = m.v[t[i + 1]], c = m.v[t[i + 2]];
        // The upward part of (b - a) x (c - a). Swapping two corners turns a triangle over without
        // touching the vertices.
        const double ny = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
        if (ny < 0) std::swap(t[i + 1], t[i + 2]);
      }
    return m;
  }

  void forestBelt() {
    // Points are thrown over the whole square and kept in the band from 330 to 3 m short of the
    // hills. Most checks come before tree, so a rejected point costs its two position draws and no
    // more.
    for (int i = 0; i < 700; ++i) {
      const V2 p{rng.range(-420, 420), rng.range(-420, 420)};
      const double r = hillRadius(p);
      if (r > hillInner - 3 || r < 330) continue;
      if (inRiver(p, 4) || nearRoad(p, w / 2 + pav + 3)) continue;
      bool blocked = false;
      for (const Rect& k : keepOut) blocked = blocked || k.contains(p);
      if (blocked) continue;
      tree(p, rng.range(1.1, 1.8));
    }
    // Trees along the river banks.
    for (double z = river.z0 + 10; z < river.z1 - 10; z += 17)
      for (double x : {river.x0 - 5, river.x1 + 5}) {
        // Trees stand about 17 m apart, each shifted by up to 3 m so that the row does not look
        // ruled.
        const V2 p{x, z + rng.range(-3, 3)};
        if (nearRoad(p, w / 2 + pav + 5)) continue;
        tree(p, rng.range(1.0, 1.4));
      }
  }

  bool nearRoad(V2 p, double d) const {
    for (const Edge& e : edges) {
      const V2 a = nodes[e.a].p, b = nodes[e.b].p, ab = b - a;
      // The nearest point on the road is found by projecting p onto it; the clamp keeps it between
      // the two ends, so a road does not count beyond its nodes.
      const double t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
      if (len(p - (a + ab * t)) < d) return true;
    }
    return false;
  }

  // ---- scene output
  static Json object(const std::string& name) { return Json{{"name", name}}; }

  // Big number lists go packed: 32-bit little-endian values in base64, which the game reads
  // as one string instead of lexing every number.
  template <class T>
  static std::string packed(const std::vector<T>& values) {
    static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes(values.size() * 4, '\0');
    for (std::size_t i = 0; i < values.size(); ++i) {
      // memcpy takes the bits of a float or an integer as they are. Shifting the bytes out from
      // the lowest up gives little-endian order whatever the machine's own is.
      std::uint32_t u = 0;
      static_assert(sizeof(T) == 4);
      std::memcpy(&u, &values[i], 4);
      for (int k = 0; k < 4; ++k)
        bytes[4 * i + static_cast<std::size_t>(k)] = static_cast<char>((u >> (8 * k)) & 0xffu);
    }
    std::string out = "b64:";
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
      // The last group may have one or two bytes. Missing bytes count as 0 and their characters
      // become '='. A single value is 4 bytes, so it ends in a group of one and gives eight
      // characters, the last two "==".
      const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
      std::uint32_t v = 0;
      for (std::size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
      for (std::size_t k = 0; k < 4; ++k) out += k <= n ? alphabet[(v >> (18 - 6 * k)) & 63u] : '=';
    }
    return out;
  }

  static Json staticMesh(const Mesh& m) {
    std::vector<float> verts;
    std::vector<std::int32_t> tris;
    Json paints = Json::array(), parts = Json::array();
    for (const V3& v : m.v) {
      verts.push_back(static_cast<float>(v.x));
      verts.push_back(static_cast<float>(v.y));
      verts.push_back(static_cast<float>(v.z));
    }
    int index = 0;
    // The triangles are joined paint by paint, and `parts` holds pairs of paint index and triangle
    // count. Two triangles in the first paint and one in the second give 0, 2, 1, 1. The order of
    // the list matters, because the parts say nothing about where they begin.
    for (const auto& [paint, list] : m.tris) {
      Json p{{"color", paint.color}};
      if (paint.pattern != 0) p["pattern"] = paint.pattern;
      paints.push_back(p);
      for (int i : list) tris.push_back(i);
      parts.push_back(index++);
      parts.push_back(static_cast<int>(list.size() / 3));
    }
    return Json{{"kind", "StaticMesh"},
                {"vertices", packed(verts)},
                {"triangles", packed(tris)},
                {"paints", paints},
                {"parts", parts}};
  }

  static Json meshCollider(const Solid& s) {
    Json verts = Json::array(), tris = Json::array();
    for (const V3& v : s.v) verts.push_back(Json::array({v.x, v.y, v.z}));
    for (int i : s.t) tris.push_back(i);
    return Json{{"kind", "MeshCollider"}, {"vertices", verts}, {"triangles", tris}};
  }

  // Nodes go out as a flat list of x, z pairs in the order of `nodes`, and the edges refer to them
  // by that position. The rectangles are written x0, z0, x1, z1, which is not the order of Rect's
  // own fields.
  Json roadNetwork() const {
    Json n = Json::array(), e = Json::array();
    for (const Node& nd : nodes) {
      n.push_back(round2(nd.p.x));
      n.push_back(round2(nd.p.z));
    }
    for (const Edge& ed : edges) {
      e.push_back(ed.a);
      e.push_back(ed.b);
    }
    Json o = object("RoadNetwork");
    const Json& park = desc.at("park");
    const Json water = Json::array({river.x0, river.z0, river.x1, river.z1});
    const Json parks = Json::array({park.at("x").at(0), park.at("z").at(0), park.at("x").at(1), park.at("z").at(1)});
    o["components"] = Json::array(
        {{{"kind", "RoadNetwork"}, {"nodes", n}, {"edges", e}, {"width", w}, {"water", water}, {"parks", parks}}});
    return o;
  }

  Json town() {
    buildHotel();
    buildCarPark();
    buildRoads();  // lay-bys reserve their room before the blocks fill up
    riverGuards();
    buildPark();
    for (const Json& b : desc.at("blocks"))
      fillBlock({b.at("x").at(0), b.at("x").at(1), b.at("z").at(0), b.at("z").at(1)}, b.at("style"));
    forestBelt();

    Json env = object("Environment");
    Json children = Json::array();
    children.push_back({{"name", "Sun"},
                        {"position", {0, 200, 0}},
                        {"rotation", {50, 30, 0}},
                        {"components", Json::array({{{"kind", "Light"}, {"intensity", 1.1}},
                                                    {{"kind", "LensFlare"}, {"brightness", 0.8}}})}});
    children.push_back({{"name", "Sky"},
                        {"components", Json::array({{{"kind", "Sky"},
                                                     {"top", "#3f7fd9"},
                                                     {"bottom", "#cfe3f5"},
                                                     {"fogColor", "#cfe0ee"},
                                                     {"fogDensity", 0.0022}}})}});
    children.push_back(roadNetwork());
    // Where the missions stand their stops and bays: names and poses only, nothing drawn.
    Json placeList = Json::array();
    for (const Place& p : places)
      placeList.push_back({{"name", p.name},
                           {"position", Json::array({round2(p.at.x), 0.1, round2(p.at.z)})},
                           {"rotation", Json::array({0, round2(p.yaw), 0})}});
    Json placesObj = object("Places");
    placesObj["children"] = placeList;
    children.push_back(placesObj);
    children.push_back(groundObject());
    children.push_back(riverObject());
    children.push_back(hillsObject());
    Json roads = object("Roads");
    Json roadKids = Json::array();
    for (auto& [c, m] : roadSurface) {
      Json o = object("Road_" + std::to_string(c.first) + "_" + std::to_string(c.second));
      o["layer"] = kRoadLayer;
      o["components"] = Json::array({staticMesh(m), meshCollider(roadSolids[c])});
      roadKids.push_back(o);
    }
    roads["children"] = roadKids;
    children.push_back(roads);
    Json blocks = object("Blocks");
    Json blockKids = Json::array();
    for (auto& [c, m] : scenery) {
      Json o = object("Block_" + std::to_string(c.first) + "_" + std::to_string(c.second));
      Json comps = Json::array({staticMesh(m)});
      if (!solids[c].empty()) comps.push_back(meshCollider(solids[c]));
      o["components"] = comps;
      if (marks.count(c)) {
        Json mk = object("Markings");
        mk["components"] = Json::array({staticMesh(marks[c])});
        o["children"] = Json::array({mk});
      }
      blockKids.push_back(o);
    }
    blocks["children"] = blockKids;
    children.push_back(blocks);
    children.push_back(lampsObject());
    env["children"] = children;
    return env;
  }

  // The time-trial levels' extra skyline: towers in the downtown yards.
  Json city() {
    // A generator of its own, so the towers' paints do not depend on how many draws the town made.
    Rng r(desc.at("seed").get<std::uint64_t>() + 1);
    // The maps still hold the town's chunks. Clearing them is harmless once town has returned its
    // JSON, so that call has to come first.
    scenery.clear();
    solids.clear();
    for (const Json& t : desc.at("city")) {
      const V2 c{t.at(0), t.at(1)};
      const double wx = t.at(2), dz = t.at(3), h = t.at(4);
      const Paint& p = kTowerWalls[r.pick(4)];
      Mesh& m = sceneryAt(c);
      m.box(p, {c.x, 0, c.z}, wx, h, dz, 0, &kRoofFlat);
      m.box(kRoofFlat, {c.x, h, c.z}, wx * 0.5, 3, dz * 0.5, 0);
      m.box(kPole, {c.x, h + 3, c.z}, 0.3, 8, 0.3, 0);
      solidAt(c).box({c.x, 0, c.z}, wx, h, dz, 0);
    }
    Json city = object("City");
    Json kids = Json::array();
    for (auto& [c, m] : scenery) {
      Json o = object("Towers_" + std::to_string(c.first) + "_" + std::to_string(c.second));
      o["components"] = Json::array({staticMesh(m), meshCollider(solids[c])});
      kids.push_back(o);
    }
    city["children"] = kids;
    return city;
  }
};

// ---------------------------------------------------------------------------------------
// Writing: objects indented, number lists packed, so that a diff shows what moved.

std::string number(double v) {
  // Whole numbers are written without a decimal point, whichever JSON number type they came from.
  if (v == std::floor(v) && std::abs(v) < 1e9) return std::to_string(static_cast<long long>(v));
  char buf[32];
  // Four decimals, then the trailing zeros go: 2.5 is first "2.5000" and ends as "2.5". A tiny
  // negative value gives "-0.0000", is cut to "-0" and is returned as "0".
  std::snprintf(buf, sizeof buf, "%.4f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// True for a list of numbers or of short number tuples, such as [x, y, z] vertices. An empty list
// says false and is written by a branch of its own.
bool flatNumbers(const Json& j) {
  if (!j.is_array() || j.empty()) return false;
  for (const Json& e : j)
    if (!e.is_number() && !(e.is_array() && e.size() <= 4 &&
                            std::all_of(e.begin(), e.end(), [](const Json& x) { return x.is_number(); })))
      return false;
  return true;
}

void write(std::ostream& out, const Json& j, int indent) {
  const std::string pad(static_cast<std::size_t>(indent), ' ');
  if (j.is_object()) {
    out << "{\n";
    std::size_t i = 0;
    for (const auto& [k, v] : j.items()) {
      // Dumping the key as JSON adds the quotes and any escapes it needs.
      out << pad << " " << Json(k).dump() << ": ";
      write(out, v, indent + 1);
      out << (++i < j.size() ? ",\n" : "\n");
    }
    out << pad << "}";
  } else if (flatNumbers(j)) {
    out << "[";
    std::size_t col = 0;
    for (std::size_t i = 0; i < j.size(); ++i) {
      std::string item;
      if (j[i].is_array()) {
        item = "[";
        for (std::size_t k = 0; k < j[i].size(); ++k) item += (k ? "," : "") + number(j[i][k].get<double>());
        item += "]";
      } else {
        item = number(j[i].get<double>());
      }
      if (i) {
        out << ",";
        // The line is broken between items once it has passed 110 characters, so a vertex is not
        // split over two lines.
        if (col > 110) {
          out << "\n" << pad << " ";
          col = 0;
        }
      }
      out << item;
      col += item.size() + 1;
    }
    out << "]";
  } else if (j.is_array()) {
    if (j.empty()) {
      out << "[]";
      return;
    }
    out << "[\n";
    for (std::size_t i = 0; i < j.size(); ++i) {
      out << pad << " ";
      write(out, j[i], indent + 1);
      out << (i + 1 < j.size() ? ",\n" : "\n");
    }
    out << pad << "]";
  } else if (j.is_number_float()) {
    out << number(j.get<double>());
  } else {
    // Strings, booleans, nulls and whole numbers keep the library's own form.
    out << j.dump();
  }
}

std::string text(const Json& j) {
  std::ostringstream s;
  write(s, j, 0);
  s << "\n";
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 4 && std::string(argv[1]) == "--check";
  if (argc != 3 && !check) {
    std::cerr << "usage: gentown [--check] DESCRIPTION PREFABS_DIR\n";
    return 2;
  }
  const std::string descPath = argv[check ? 2 : 1];
  const std::string outDir = argv[check ? 3 : 2];
  Json desc;
  try {
    std::ifstream in(descPath);
    if (!in) throw std::runtime_error("cannot open it");
    desc = Json::parse(in);
  } catch (const std::exception& e) {
    std::cerr << "gentown: " << descPath << ": " << e.what() << "\n";
    return 2;
  }
  gen::Files files;
  try {
    Town t;
    t.read(desc);
    files.emplace_back(outDir + "/Town.json", text(t.town()));
    files.emplace_back(outDir + "/City.json", text(t.city()));
    // Route levels keep everything but their objectives (a clock, say) as authored.
    for (const Json& r : desc.at("routes")) {
      const std::string path = outDir + "/" + r.at("file").get<std::string>();
      Json level = Json::parse(gen::readFile(path));
      bool replaced = false;
      for (Json& c : level.at("children"))
        if (c.value("name", "") == "Objectives") {
          c = t.routeObjectives(r);
          replaced = true;
        }
      if (!replaced) throw std::runtime_error(path + ": no Objectives child to replace");
      files.emplace_back(path, text(level));
    }
  } catch (const std::exception& e) {
    std::cerr << "gentown: " << descPath << ": " << e.what() << "\n";
    return 2;
  }
  return gen::writeOrCheck(check, files, descPath, "gentown " + descPath + " " + outDir, "gentown", 2);
}
