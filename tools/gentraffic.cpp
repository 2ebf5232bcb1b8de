// Writes the traffic of the time-trial levels from the town's road plan:
//   gentraffic TOWN PREFABS_DIR           writes PREFABS_DIR/traffic/<kind>.json (the car kinds)
//                                         and PREFABS_DIR/Traffic.json (the cars that wander it)
//   gentraffic --check TOWN PREFABS_DIR   exits 1, naming the file, when what is committed is not
//                                         what the town makes now
// TOWN is the town prefab (scenes/prefabs/Town.json); its RoadNetwork gives the destinations
// (every junction and bend) and the starting places (the right-hand lanes of the longer
// streets). One fixed-seed generator, so that any machine writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GenFiles.h"

namespace {

using Json = nlohmann::ordered_json;
constexpr double kPi = 3.14159265358979323846;
constexpr double kLane = 3.0;  // a lane's centre, right of the road's centre line

// The Mersenne Twister seeded and drawn as the earlier script's generator was, so that the
// same seed shuffles the starting places the same way.
class Twister {
 public:
  explicit Twister(std::uint32_t seed) {
    init(19650218u);
    // Seeded by a key of one word.
    std::size_t i = 1;
    for (int k = 624; k > 0; --k) {
      mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1664525u)) + seed;
      if (++i >= 624) {
        mt_[0] = mt_[623];
        i = 1;
      }
    }
    for (int k = 623; k > 0; --k) {
      mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1566083941u)) - static_cast<std::uint32_t>(i);
      if (++i >= 624) {
        mt_[0] = mt_[623];
        i = 1;
      }
    }
    mt_[0] = 0x80000000u;
  }
  std::uint32_t next() {
    if (index_ >= 624) twist();
    std::uint32_t y = mt_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
  }
  // A uniform integer in [0, n), drawn by rejection from just enough bits.
  std::uint32_t below(std::uint32_t n) {
    int k = 0;
    while ((n >> k) != 0) ++k;
    std::uint32_t r = next() >> (32 - k);
    while (r >= n) r = next() >> (32 - k);
    return r;
  }

 private:
  void init(std::uint32_t s) {
    mt_[0] = s;
    for (std::size_t i = 1; i < 624; ++i)
      mt_[i] = 1812433253u * (mt_[i - 1] ^ (mt_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    index_ = 624;
  }
  void twist() {
    for (std::size_t i = 0; i < 624; ++i) {
      const std::uint32_t y = (mt_[i] & 0x80000000u) | (mt_[(i + 1) % 624] & 0x7fffffffu);
      mt_[i] = mt_[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908b0dfu : 0u);
    }
    index_ = 0;
  }
  std::uint32_t mt_[624] = {};
  std::size_t index_ = 624;
};

// Rounded to `places` decimals, as the committed files have it.
double rounded(double v, int places) {
  std::ostringstream s;
  s.precision(places);
  s << std::fixed << v;
  return std::stod(s.str());
}

Json box(const std::string& name, Json pos, Json scale, const std::string& color) {
  return Json{{"name", name},
              {"position", std::move(pos)},
              {"scale", std::move(scale)},
              {"components",
               Json::array({Json{
                   {"kind", "MeshRenderer"}, {"mesh", "box"}, {"materials", Json::array({Json{{"color", color}}})}}})}};
}

Json cylinder(const std::string& name, double scaleX, double scaleY, const std::string& color) {
  return Json{{"name", name},
              {"position", Json::array({0, 0, 0})},
              {"rotation", Json::array({0, 0, 90})},
              {"scale", Json::array({scaleX, scaleY, scaleX})},
              {"components", Json::array({Json{{"kind", "MeshRenderer"},
                                               {"mesh", "cylinder"},
                                               {"materials", Json::array({Json{{"color", color}}})}}})}};
}

// A pivot turned about its X axis by the wheel spin; the tyre lies along that axis.
Json wheel(const std::string& name, double x, double z, double r = 0.36) {
  Json tyre = cylinder("Tyre", 2 * r, 0.12, "#1c1c1c");
  tyre.erase("position");
  return Json{{"name", name},
              {"position", Json::array({x, r, z})},
              {"children", Json::array({tyre, cylinder("Hub", r, 0.13, "#b8b8b8")})}};
}

struct Kind {
  const char* name;
  double length, width, body;
  double cabinLength, cabinHeight, cabinOffset;
  Json speed;  // as authored: a whole number stays one
  const char* color;
};

const Kind kKinds[] = {
    {"Sedan", 4.4, 1.8, 0.75, 2.3, 0.6, -0.2, 9, "#c0392b"},
    {"Hatchback", 3.8, 1.7, 0.75, 2.2, 0.65, -0.5, 8.5, "#2e86de"},
    {"Van", 5.2, 2.0, 1.1, 3.6, 0.9, -0.6, 7.5, "#ecf0f1"},
    {"Taxi", 4.5, 1.8, 0.75, 2.3, 0.6, -0.2, 9.5, "#f1c40f"},
    {"Police", 4.6, 1.85, 0.75, 2.4, 0.6, -0.2, 10, "#f4f6f7"},
};

Json car(const Kind& k) {
  const double L = k.length, W = k.width, H = k.body;
  const double cl = k.cabinLength, ch = k.cabinHeight, co = k.cabinOffset;
  const double lift = 0.3;  // body floor above the road
  const double wz = L / 2 - 0.75, wx = W / 2 - 0.1;
  const std::string kind = k.name;
  Json children = Json::array();
  children.push_back(Json{{"name", "Body"},
                          {"components", Json::array({Json{{"kind", "BoxCollider"},
                                                           {"enabled", false},
                                                           {"center", Json::array({0, lift + (H + ch) / 2, 0})},
                                                           {"size", Json::array({W, H + ch, L})}}})}});
  children.push_back(box("Chassis", Json::array({0, lift + H / 2, 0}), Json::array({W, H, L}), k.color));
  children.push_back(box("Cabin", Json::array({0, lift + H + ch / 2, co}), Json::array({W - 0.1, ch, cl}), "#2c3e50"));
  children.push_back(box("Bumper", Json::array({0, lift + 0.15, L / 2}), Json::array({W, 0.3, 0.1}), "#555555"));
  children.push_back(box("LampL", Json::array({-W / 2 + 0.3, lift + H - 0.2, L / 2 + 0.02}),
                         Json::array({0.35, 0.15, 0.05}), "#fff6c0"));
  children.push_back(box("LampR", Json::array({W / 2 - 0.3, lift + H - 0.2, L / 2 + 0.02}),
                         Json::array({0.35, 0.15, 0.05}), "#fff6c0"));
  children.push_back(box("TailL", Json::array({-W / 2 + 0.3, lift + H - 0.2, -L / 2 - 0.02}),
                         Json::array({0.35, 0.15, 0.05}), "#c0392b"));
  children.push_back(box("TailR", Json::array({W / 2 - 0.3, lift + H - 0.2, -L / 2 - 0.02}),
                         Json::array({0.35, 0.15, 0.05}), "#c0392b"));
  children.push_back(Json{{"name", "Wheels"},
                          {"children", Json::array({wheel("FR", wx, wz), wheel("FL", -wx, wz), wheel("RR", wx, -wz),
                                                    wheel("RL", -wx, -wz)})}});
  if (kind == "Taxi")
    children.push_back(
        box("Sign", Json::array({0, lift + H + ch + 0.12, co}), Json::array({0.7, 0.22, 0.3}), "#222222"));
  if (kind == "Police") {
    children[1]["components"][0]["materials"] = Json::array({Json{{"color", "#f4f6f7"}}});
    children.push_back(
        box("Stripe", Json::array({0, lift + H / 2, 0}), Json::array({W + 0.02, 0.25, L * 0.7}), "#1b3a8a"));
    // The flashing light bar on the roof.
    children.push_back(Json{{"name", "PoliceLights"},
                            {"prefab", "prefabs/PoliceLights.json"},
                            {"position", Json::array({0, rounded(lift + H + ch + 0.02, 2), co})}});
  }
  return Json{{"name", kind},
              {"tag", "TrafficCar"},
              {"components",
               Json::array({Json{{"kind", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}, {"mass", 1200.0}},
                            Json{{"kind", "NavMeshAgent"},
                                 {"speed", k.speed},
                                 {"acceleration", 5.0},
                                 {"radius", rounded(W / 2 + 0.35, 2)},
                                 {"height", 1.6},
                                 {"angularSpeed", 200.0}},
                            Json{{"kind", "TargetTraffic"}},
                            Json{{"kind", "wheelrotation"},
                                 {"wheelFR", "Wheels/FR"},
                                 {"wheelFL", "Wheels/FL"},
                                 {"wheelRR", "Wheels/RR"},
                                 {"wheelRL", "Wheels/RL"}}})},
              {"children", children}};
}

struct Plan {
  std::vector<std::pair<Json, Json>> nodes;  // as written in the town (whole numbers stay so)
  std::vector<std::pair<int, int>> edges;
};

// The first RoadNetwork found, depth first from the last child, as the plan was always read.
bool planOf(const Json& doc, Plan& out) {
  std::vector<const Json*> stack;
  if (doc.contains("objects"))
    for (const Json& o : doc["objects"]) stack.push_back(&o);
  else
    stack.push_back(&doc);
  while (!stack.empty()) {
    const Json& o = *stack.back();
    stack.pop_back();
    if (o.contains("components"))
      for (const Json& c : o["components"])
        if (c.value("kind", "") == "RoadNetwork") {
          const Json& n = c.at("nodes");
          const Json& e = c.at("edges");
          for (std::size_t i = 0; i + 1 < n.size(); i += 2) out.nodes.emplace_back(n[i], n[i + 1]);
          for (std::size_t i = 0; i + 1 < e.size(); i += 2)
            out.edges.emplace_back(e[i].get<int>(), e[i + 1].get<int>());
          return true;
        }
    if (o.contains("children"))
      for (const Json& ch : o["children"]) stack.push_back(&ch);
  }
  return false;
}

struct Spot {
  double x, z, heading;
  bool operator==(const Spot& o) const { return x == o.x && z == o.z && heading == o.heading; }
};

// A coordinate of the plan: a whole number stays one, any other is rounded to centimetres.
Json asWritten(const Json& v) { return v.is_number_integer() ? v : Json(rounded(v.get<double>(), 2)); }

std::string two(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

Json traffic(const Plan& plan) {
  auto nx = [&plan](std::size_t i) { return plan.nodes[i].first.get<double>(); };
  auto nz = [&plan](std::size_t i) { return plan.nodes[i].second.get<double>(); };
  // Starting places: a third of the way along the longer streets, in the right-hand lane.
  std::vector<Spot> points;
  for (const auto& [a, b] : plan.edges) {
    const double ax = nx(static_cast<std::size_t>(a)), az = nz(static_cast<std::size_t>(a));
    const double bx = nx(static_cast<std::size_t>(b)), bz = nz(static_cast<std::size_t>(b));
    const double length = std::hypot(bx - ax, bz - az);
    if (length < 60) continue;
    const double fx = (bx - ax) / length, fz = (bz - az) / length;
    const double h = std::atan2(fx, fz) * 180 / kPi;
    for (const auto& [t, d] : {std::pair<double, int>{0.35, 1}, std::pair<double, int>{0.65, -1}}) {
      // Driving away from the near end: the right-hand lane is to the right of that heading.
      const double dx = fx * d, dz = fz * d;
      points.push_back({ax + (bx - ax) * t + dz * kLane, az + (bz - az) * t - dx * kLane, d > 0 ? h : h + 180});
    }
  }
  std::vector<std::string> kinds, colors;
  const char* baseKinds[] = {"Sedan", "Hatchback", "Van",   "Taxi",   "Sedan",     "Police", "Hatchback",
                             "Taxi",  "Van",       "Sedan", "Police", "Hatchback", "Sedan",  "Taxi"};
  const char* baseColors[] = {"#c0392b", "#2e86de", "#ecf0f1", "#f1c40f", "#27ae60", "#f4f6f7", "#8e44ad",
                              "#f1c40f", "#7f8c8d", "#d35400", "#f4f6f7", "#16a085", "#2c3e50", "#f1c40f"};
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 14; ++i) {
      kinds.emplace_back(baseKinds[i]);
      colors.emplace_back(baseColors[i]);
    }
  kinds.insert(kinds.end(), {"Sedan", "Police"});
  colors.insert(colors.end(), {"#e67e22", "#f4f6f7"});
  // Not on a time-trial level's start, where the bus (and a race's grid) stands.
  const double starts[][2] = {{-240, -183}, {-57, -230}, {-250, 177}, {57, 250}, {157, 120}};
  std::vector<Spot> spots;
  for (const Spot& p : points) {
    bool clear = true;
    for (const auto& s : starts) clear = clear && std::hypot(p.x - s[0], p.z - s[1]) > 45;
    if (clear) spots.push_back(p);
  }
  Twister rng(7);
  for (std::size_t i = spots.size() - 1; i > 0; --i)
    std::swap(spots[i], spots[rng.below(static_cast<std::uint32_t>(i + 1))]);
  // A couple of cars within sight of every start, so that a level opens with traffic about.
  std::vector<Spot> near;
  for (const auto& s : starts) {
    int taken = 0;
    for (const Spot& p : spots) {
      if (taken == 2) break;
      if (std::hypot(p.x - s[0], p.z - s[1]) < 170 && std::find(near.begin(), near.end(), p) == near.end()) {
        near.push_back(p);
        ++taken;
      }
    }
  }
  std::vector<Spot> order = near;
  for (const Spot& p : spots)
    if (std::find(near.begin(), near.end(), p) == near.end()) order.push_back(p);

  Json destinations = Json::array();
  for (std::size_t j = 0; j < plan.nodes.size(); ++j)
    destinations.push_back(
        Json{{"name", "D" + two(static_cast<int>(j + 1))},
             {"position", Json::array({asWritten(plan.nodes[j].first), 0, asWritten(plan.nodes[j].second)})}});
  Json names = Json::array();
  for (std::size_t j = 0; j < plan.nodes.size(); ++j)
    names.push_back("TrafficCars/Destinations/D" + two(static_cast<int>(j + 1)));
  Json cars = Json::array();
  for (std::size_t i = 0; i < kinds.size() && !order.empty(); ++i) {
    const Spot& p = order[i % order.size()];
    const std::string name = kinds[i] + two(static_cast<int>(i + 1));
    Json c{{"name", name},
           {"prefab", "prefabs/traffic/" + kinds[i] + ".json"},
           {"position", Json::array({rounded(p.x, 2), 0, rounded(p.z, 2)})},
           {"rotation", Json::array({0, rounded(p.heading, 1), 0})},
           {"components", Json::array({Json{{"kind", "TargetTraffic"}, {"targetPathArrayDestintations", names}}})}};
    if (kinds[i] != "Police" && kinds[i] != "Taxi")
      c["overrides"] = Json{{"Chassis:MeshRenderer.materials", Json::array({Json{{"color", colors[i]}}})}};
    cars.push_back(c);
  }
  Json colliders = Json::array();
  for (const Json& c : cars) colliders.push_back("TrafficCars/" + c["name"].get<std::string>() + "/Body:BoxCollider");
  Json children = Json::array({Json{{"name", "Destinations"}, {"children", destinations}}});
  for (const Json& c : cars) children.push_back(c);
  return Json{{"name", "TrafficCars"},
              {"active", false},
              {"components", Json::array({Json{{"kind", "EnableTrafficColliders"}, {"trafficCars", colliders}}})},
              {"children", children}};
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 4 && std::string(argv[1]) == "--check";
  if (argc != 3 && !check) {
    std::cerr << "usage: gentraffic [--check] TOWN PREFABS_DIR\n";
    return 2;
  }
  const std::string townPath = argv[check ? 2 : 1];
  const std::string outDir = argv[check ? 3 : 2];
  Plan plan;
  try {
    std::ifstream in(townPath);
    if (!in) throw std::runtime_error("cannot open it");
    if (!planOf(Json::parse(in), plan)) throw std::runtime_error("no RoadNetwork in it");
  } catch (const std::exception& e) {
    std::cerr << "gentraffic: " << townPath << ": " << e.what() << "\n";
    return 2;
  }
  gen::Files files;
  for (const Kind& k : kKinds) files.emplace_back(outDir + "/traffic/" + k.name + ".json", car(k).dump(1) + "\n");
  files.emplace_back(outDir + "/Traffic.json", traffic(plan).dump(1) + "\n");
  return gen::writeOrCheck(check, files, townPath, "gentraffic " + townPath + " " + outDir, "gentraffic", 2);
}
