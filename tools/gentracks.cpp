// Builds the arcade stunt tracks from their compact description:
//   gentracks DESCRIPTION OUTPUT          writes the HurdleTracks prefab
//   gentracks --check DESCRIPTION OUTPUT  exits 1 when OUTPUT is not what DESCRIPTION makes
//
// A track is one line, "N terrain width : pieces", with the pieces laid one after the other
// along +Z from the start platform. Flat deck between pieces is merged into one slab, so a
// piece that only places something (a checkpoint, a hurdle, a mover) costs no deck of its
// own. Every length is in metres.
//
//   S<len>               flat deck
//   U<len>:<rise>        a ramp that climbs <rise> (falls when negative) over <len>
//   C                    a track checkpoint (shown one at a time, counted on the bus)
//   R                    a revive checkpoint      K   a reset checkpoint
//   N<x>                 a nitro pad at lateral offset x
//   H<x>                 a hurdle block at x      A   the camera dip (lower chase camera)
//   P<x>:<speed>:<angle> a pendulum hammer hung over x, swinging across the road
//   L<x>:<travel>:<speed> a block sliding across the road about x (whole metres of travel)
//   W<side>:<reach>      a fan beside the road (side -1 or 1) whose blades reach <reach>
//                        metres in from that edge
//   G<side>              the shuttle gate: a barrier over one half of the road (side -1 or
//                        1; 0 for the whole width) that rises clear and drops back
//   M<x>                 a windmill on the shore (a prop)
//   F                    the final platform (ends the track)
//
// Terrain "sea": the deck stands over open water, which restarts the level on a fall.
// Terrain "canyon": the deck spans a gorge whose depths fail the level.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "GenFiles.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr double kPi = 3.14159265358979323846;
// All tracks share one stretch of open country well away from the town; only one track is
// active at a time.
constexpr double kOriginX = 3000;
constexpr double kSeaDeck = 18;
constexpr double kCanyonDeck = 26;
constexpr int kRoadLayer = 8;
constexpr double kSlab = 40;  // longest slab of flat deck
// The sea's surface stands above the open ground under the whole world, so that a bus
// resting on that ground is in the water.
constexpr double kSeaLevel = 2.5;

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }
Json vec(double x, double y, double z) { return Json::array({round3(x), round3(y), round3(z)}); }

Json mesh(const std::string& kind, const std::string& colour, bool transparent = false) {
  Json m = {{"kind", "MeshRenderer"}, {"mesh", kind}};
  Json mat = {{"color", colour}};
  if (transparent) mat["transparent"] = true;
  m["materials"] = Json::array({mat});
  return m;
}
Json box(Json size, Json center = nullptr, bool trigger = false) {
  Json b = {{"kind", "BoxCollider"}};
  if (trigger) b["isTrigger"] = true;
  if (!center.is_null()) b["center"] = std::move(center);
  b["size"] = std::move(size);
  return b;
}
Json object(const std::string& name, Json position) {
  Json o = {{"name", name}};
  o["position"] = std::move(position);
  return o;
}
// A visual part: a scaled box or other mesh with no collider.
Json part(const std::string& name, Json position, Json scale, const std::string& colour,
          const std::string& kind = "box", bool transparent = false) {
  Json o = object(name, std::move(position));
  o["scale"] = std::move(scale);
  o["components"] = Json::array({mesh(kind, colour, transparent)});
  return o;
}

struct Piece {
  char code = 0;
  std::vector<double> args;
};

struct Track {
  int number = 0;
  std::string terrain;
  double width = 10;
  std::vector<Piece> pieces;
  int line = 0;
};

[[noreturn]] void fail(int line, const std::string& what) {
  throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

std::vector<double> numbers(const std::string& text, int line, const std::string& token) {
  std::vector<double> out;
  std::stringstream s(text);
  std::string item;
  while (std::getline(s, item, ':')) {
    try {
      std::size_t used = 0;
      out.push_back(std::stod(item, &used));
      if (used != item.size()) throw std::invalid_argument(item);
    } catch (const std::exception&) {
      fail(line, "\"" + token + "\": \"" + item + "\" is not a number");
    }
  }
  return out;
}

std::vector<Track> parse(std::istream& in) {
  // How many numbers each piece takes.
  const std::string codes = "SUCRKNHAPLWGMF";
  const int arity[] = {1, 2, 0, 0, 0, 1, 1, 0, 3, 3, 2, 1, 1, 0};
  std::vector<Track> tracks;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::stringstream s(text);
    Track t;
    t.line = line;
    if (!(s >> t.number)) continue;  // blank or comment
    std::string colon;
    if (!(s >> t.terrain >> t.width >> colon) || colon != ":") fail(line, "expected \"N terrain width : pieces\"");
    if (t.terrain != "sea" && t.terrain != "canyon") fail(line, "terrain must be sea or canyon, not " + t.terrain);
    if (t.width < 4) fail(line, "a track narrower than 4 m cannot carry a bus");
    std::string token;
    while (s >> token) {
      const auto at = codes.find(token[0]);
      if (at == std::string::npos) fail(line, "unknown piece \"" + token + "\"");
      Piece p{token[0], token.size() > 1 ? numbers(token.substr(1), line, token) : std::vector<double>{}};
      if (static_cast<int>(p.args.size()) != arity[at])
        fail(line, "\"" + token + "\" takes " + std::to_string(arity[at]) + " number(s)");
      if (p.code == 'L' && p.args[1] != std::round(p.args[1]))
        fail(line, "\"" + token + "\": a slider travels whole metres");
      t.pieces.push_back(p);
    }
    if (t.pieces.empty() || t.pieces.back().code != 'F') fail(line, "a track ends with its final platform F");
    if (static_cast<int>(tracks.size()) + 1 != t.number) fail(line, "tracks are numbered 1, 2, 3... in order");
    tracks.push_back(std::move(t));
  }
  return tracks;
}

// Lays one track out.
class Builder {
 public:
  explicit Builder(const Track& t) : t_(t), halfW_(t.width / 2) { y_ = t.terrain == "sea" ? kSeaDeck : kCanyonDeck; }

  Json build() {
    Json root = {{"name", "Track" + std::to_string(t_.number)}, {"active", false}};
    root["position"] = vec(kOriginX, 0, 0);
    Json start = object("StartPoint", vec(0, y_ + 0.3, 0));
    children_.push_back(start);
    // The start platform, wider than the track, from behind the bus to the first piece.
    platform("StartPlatform", -12, 24, std::max(14.0, t_.width), "#5a6270");
    z_ = 12;
    flatFrom_ = z_;
    for (const Piece& p : t_.pieces) place(p);
    root["children"] = Json::array();
    Json checkpoints = {{"name", "TrackCheckPoints"}, {"tag", "TrackCheckPoints"}};
    checkpoints["position"] = vec(0, 0, 0);
    checkpoints["children"] = checkpoints_;
    for (auto& c : children_) root["children"].push_back(c);
    root["children"].push_back(checkpoints);
    root["children"].push_back(terrain());
    return root;
  }

 private:
  void place(const Piece& p) {
    const auto& a = p.args;
    switch (p.code) {
      case 'S':
        z_ += a[0];
        break;
      case 'U':
        ramp(a[0], a[1]);
        break;
      case 'C':
        checkpoint();
        break;
      case 'R':
        gate("ReviveCheckPoint", "SmashCheckPoints", "#3cb44b50");
        break;
      case 'K':
        gate("ResetCheckPoint", "Checkpoint", "#ffffff30");
        break;
      case 'N':
        nitro(a[0]);
        break;
      case 'H':
        hurdle(a[0]);
        break;
      case 'A':
        dip();
        break;
      case 'P':
        pendulum(a[0], a[1], a[2]);
        break;
      case 'L':
        slider(a[0], a[1], a[2]);
        break;
      case 'W':
        fan(a[0] < 0 ? -1 : 1, a[1]);
        break;
      case 'G':
        shuttle(a[0] < 0 ? -1 : a[0] > 0 ? 1 : 0);
        break;
      case 'M':
        windmill(a[0]);
        break;
      case 'F':
        finish();
        break;
      default:
        break;
    }
  }

  std::string next(const std::string& base) { return base + std::to_string(++count_[base]); }

  // Closes the flat deck laid since the last break. Slabs stay short: the physics layer's
  // ray tests, which hold the wheels up, lose precision on very long thin boxes.
  void flushDeck() {
    const double len = z_ - flatFrom_;
    if (len > 0.01) {
      const int pieces = static_cast<int>(std::ceil(len / kSlab));
      for (int i = 0; i < pieces; ++i) deck(flatFrom_ + len * i / pieces, flatFrom_ + len * (i + 1) / pieces, y_);
    }
    flatFrom_ = z_;
  }

  void deck(double z0, double z1, double y) {
    const double len = z1 - z0;
    Json o = object(next("Deck"), vec(0, y - 0.5, (z0 + z1) / 2));
    o["layer"] = kRoadLayer;
    o["scale"] = vec(t_.width, 1, len + 0.02);
    o["components"] = Json::array({mesh("box", deckColour()), box(vec(1, 1, 1))});
    children_.push_back(o);
    edges(z0, z1, y, 0);
  }

  // Red and white kerbs along both edges, so that the edge of a narrow deck reads at speed.
  void edges(double z0, double z1, double y, double pitch) {
    const double len = z1 - z0;
    for (int side : {-1, 1}) {
      Json o = part(next("Kerb"), vec(side * (halfW_ - 0.2), y + 0.03, (z0 + z1) / 2),
                    vec(0.4, 0.06, std::hypot(len, 0.0) + 0.02), side < 0 ? "#d8262e" : "#f2f2f2");
      if (pitch != 0) o["rotation"] = vec(pitch, 0, 0);
      children_.push_back(o);
    }
  }

  std::string deckColour() const { return t_.terrain == "sea" ? "#3b4350" : "#4a4038"; }

  void ramp(double len, double rise) {
    flushDeck();
    const double a = std::atan2(rise, len);
    const double slope = std::hypot(len, rise);
    // The top face runs from (z, y) to (z + len, y + rise); the slab hangs half its
    // thickness below it along the face's normal.
    const double midZ = z_ + len / 2 + 0.5 * std::sin(a);
    const double midY = y_ + rise / 2 - 0.5 * std::cos(a);
    const double pitch = -a * 180 / kPi;
    Json o = object(next("Ramp"), vec(0, midY, midZ));
    o["layer"] = kRoadLayer;
    o["rotation"] = vec(pitch, 0, 0);
    o["scale"] = vec(t_.width, 1, slope + 0.3);
    o["components"] = Json::array({mesh("box", "#6b5a8c"), box(vec(1, 1, 1))});
    children_.push_back(o);
    z_ += len;
    y_ += rise;
    flatFrom_ = z_;
  }

  // A volume the bus drives through: the object sits on the deck so that a revive or reset
  // puts the bus back on the road, and its trigger reaches well into the bus's body.
  Json volume(const std::string& name, const std::string& tag, double width, double depth, double x = 0) {
    Json o = object(name, vec(x, y_ + 0.05, z_));
    o["tag"] = tag;
    o["components"] = Json::array({box(vec(width, 4, depth), vec(0, 2, 0), true)});
    return o;
  }

  void checkpoint() {
    const int n = static_cast<int>(checkpoints_.size()) + 1;
    Json o = volume("TrackCheckPoint" + std::to_string(n), "CheckPoint", t_.width, 2);
    o["components"].push_back({{"kind", "GuideTarget"}, {"order", 0}, {"label", "Checkpoint"}, {"what", "checkpoint"}});
    const double h = 5.5;
    o["children"] = Json::array({
        part("PostLeft", vec(-halfW_ - 0.4, h / 2, 0), vec(0.5, h, 0.5), "#ff8c1a"),
        part("PostRight", vec(halfW_ + 0.4, h / 2, 0), vec(0.5, h, 0.5), "#ff8c1a"),
        part("Banner", vec(0, h, 0), vec(t_.width + 1.3, 0.9, 0.4), "#ffd21a"),
        part("Veil", vec(0, h / 2, 0), vec(t_.width, h, 0.1), "#ffd21a30", "box", true),
    });
    checkpoints_.push_back(o);
  }

  void gate(const std::string& base, const std::string& tag, const std::string& colour) {
    Json o = volume(next(base), tag, t_.width, 1.2);
    Json veil = part("Veil", vec(0, 2, 0), vec(t_.width, 4, 0.1), colour, "box", true);
    if (tag == "Checkpoint") {
      // The reset point's first child is the marker hidden once the bus has passed.
      o["children"] = Json::array({part("Marker", vec(0, 4.4, 0), vec(1.2, 0.2, 1.2), "#ffd700"), veil});
    } else {
      o["children"] = Json::array({veil});
    }
    children_.push_back(o);
  }

  void nitro(double x) {
    Json o = volume(next("NitroPad"), "nitro", 4, 6, x);
    o["children"] = Json::array({part("Pad", vec(0, 0.01, 0), vec(4, 0.06, 6), "#00c8ff"),
                                 part("Arrow", vec(0, 0.05, 1), vec(1.2, 0.04, 2.5), "#e8fbff")});
    children_.push_back(o);
  }

  void hurdle(double x) {
    const std::string name = next("Hurdle");
    // The smash is counted where the hurdle was placed; the block itself is light, so the
    // bus knocks it over, and it stands up again there a few seconds later.
    Json o = object(name, vec(x, y_, z_));
    o["tag"] = "Hurdle";
    o["components"] = Json::array({box(vec(3.4, 2.4, 1.6), vec(0, 1, 0), true)});
    children_.push_back(o);
    Json block = object(name + "Block", vec(x, y_ + 1, z_));
    // Tagged too, with its renderer on itself: the camera's see-through volume turns it clear.
    block["tag"] = "Hurdle";
    block["scale"] = vec(3, 2, 1);
    block["components"] = Json::array({mesh("box", "#e6194b"),
                                       box(vec(1, 1, 1)),
                                       {{"kind", "Rigidbody"}, {"mass", 60.0}, {"angularDrag", 1.0}, {"drag", 0.2}},
                                       {{"kind", "Knockable"}}});
    block["children"] = Json::array({part("Stripe", vec(0, 0.1, 0), vec(1.01, 0.18, 1.02), "#ffffff")});
    children_.push_back(block);
  }

  void dip() {
    Json o = object(next("CameraDip"), vec(0, y_, z_));
    o["components"] = Json::array({box(vec(t_.width, 4, 2), vec(0, 2, 0), true), {{"kind", "OffRoundAngle"}}});
    children_.push_back(o);
  }

  // Posts either side and a beam over the road, from which movers hang.
  void gantry(const std::string& name, double top) {
    children_.push_back(part(name + "PostL", vec(-halfW_ - 0.6, y_ + top / 2, z_), vec(0.6, top, 0.6), "#9aa3ad"));
    children_.push_back(part(name + "PostR", vec(halfW_ + 0.6, y_ + top / 2, z_), vec(0.6, top, 0.6), "#9aa3ad"));
    children_.push_back(part(name + "Beam", vec(0, y_ + top, z_), vec(t_.width + 1.8, 0.6, 0.6), "#9aa3ad"));
  }

  void pendulum(double x, double speed, double angle) {
    const std::string name = next("Pendulum");
    gantry(name, 9.5);
    // Turned a quarter about Y so that the swing about the pivot's own X crosses the road.
    Json holder = object(name, vec(x, y_ + 9.5, z_));
    holder["rotation"] = vec(0, 90, 0);
    Json pivot = object("Pivot", vec(0, 0, 0));
    pivot["components"] = Json::array({{{"kind", "ObstacleAnimation"},
                                        {"speed", speed},
                                        {"isPendolumMovement", true},
                                        {"MaxAngleDeflection", angle}}});
    // The renderer sits on the tagged object itself, as the see-through volume wants it.
    Json hammer = object("Hammer", vec(0, -6.6, 0));
    hammer["tag"] = "Hurdle";
    hammer["scale"] = vec(2.4, 2.2, 1.8);
    hammer["components"] = Json::array({mesh("box", "#c0392b"), box(vec(1, 1, 1), nullptr, true)});
    pivot["children"] = Json::array({part("Rod", vec(0, -3, 0), vec(0.25, 6, 0.25), "#5d6d7e"), hammer});
    holder["children"] = Json::array({pivot});
    children_.push_back(holder);
  }

  void slider(double x, double travel, double speed) {
    // Local Z of the turned holder runs across the road.
    Json holder = object(next("Slider"), vec(x, y_, z_));
    holder["rotation"] = vec(0, 90, 0);
    Json block = object("Block", vec(0, 1.25, 0));
    block["tag"] = "Hurdle";
    block["scale"] = vec(2.2, 2.5, 2.2);
    block["components"] = Json::array({mesh("box", "#f39c12"),
                                       {{"kind", "ObstacleAnimation"},
                                        {"height", static_cast<int>(std::lround(travel))},
                                        {"CenterofMovement", 0},
                                        {"speed", speed},
                                        {"isHorizontalRight", true}},
                                       box(vec(1, 1, 1), nullptr, true)});
    holder["children"] = Json::array({block});
    children_.push_back(holder);
  }

  void fan(int side, double reach) {
    const double hubX = side * (halfW_ - reach + 6.2);
    const double hubY = y_ + 6.8;
    const std::string name = next("Fan");
    children_.push_back(part(name + "Mast", vec(hubX + side * 0.6, y_ + 3.4, z_), vec(0.7, 6.8, 0.7), "#7f8c8d"));
    // Its right axis along the road: the blades turn across the lane like a paddle wheel.
    // Scaled to its first blade, whose renderer sits on the tagged object itself (the
    // see-through volume looks there); the second blade and the hub are children, in the
    // fan's units. The triggers count the smash; the solid blades, a touch thinner, are what
    // the fan's own hit handler hears.
    const Json scale = vec(0.6, 12.4, 1.2);
    auto local = [&scale](double x, double y, double z) {
      return vec(x / scale[0].get<double>(), y / scale[1].get<double>(), z / scale[2].get<double>());
    };
    Json o = object(name, vec(hubX, hubY, z_));
    o["tag"] = "Hurdle";
    o["rotation"] = vec(0, -90, 0);
    o["scale"] = scale;
    o["components"] = Json::array({mesh("box", "#2e86c1"),
                                   box(local(0.8, 12.4, 1.4), nullptr, true),
                                   box(local(0.8, 1.4, 12.4), nullptr, true),
                                   box(local(0.5, 12.2, 1.0)),
                                   box(local(0.5, 1.0, 12.2)),
                                   {{"kind", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                   {{"kind", "FanRotationScript"}}});
    o["children"] = Json::array({part("BladeB", vec(0, 0, 0), local(0.6, 1.2, 12.4), "#2e86c1"),
                                 part("Hub", local(0.3, 0, 0), local(1, 1.6, 1.6), "#f4d03f")});
    children_.push_back(o);
  }

  void shuttle(int side) {
    const std::string name = next("ShuttleGate");
    gantry(name, 11);
    const double width = side == 0 ? t_.width : halfW_ - 0.3;
    const double x = side == 0 ? 0 : side * (halfW_ / 2 + 0.15);
    // Local heights of the barrier's centre: down, its foot is on the deck; up, the bus
    // passes under it.
    const double down = y_ + 1.3, up = y_ + 8.5;
    Json o = object(name, vec(x, down, z_));
    o["tag"] = "Hurdle";
    o["scale"] = vec(width, 2.6, 1);
    o["components"] = Json::array({mesh("box", "#e67e22"),
                                   {{"kind", "PlanUpdownRightLeft"}, {"smooth", 1}, {"yPosUP", up}, {"yPosDown", down}},
                                   box(vec(1, 1, 1), nullptr, true)});
    o["children"] =
        Json::array({part("Stripe", vec(0, 0, 0), vec((width + 0.02) / width, 0.5 / 2.6, 1.02), "#1c1c1c")});
    children_.push_back(o);
  }

  void windmill(double x) {
    const double ground = t_.terrain == "sea" ? kSeaLevel : 2;
    const std::string name = next("Windmill");
    children_.push_back(part(name + "Isle", vec(x, ground, z_), vec(14, 1.2, 14), "#c2b280", "cylinder"));
    children_.push_back(part(name + "Tower", vec(x, ground + 9, z_), vec(1.6, 9, 1.6), "#ecf0f1", "cylinder"));
    Json rotor = object(name + "Rotor", vec(x, ground + 18, z_ - 1.2));
    rotor["rotation"] = vec(90, 0, 0);  // its up axis faces the track, so it turns like a windmill
    rotor["components"] = Json::array({{{"kind", "wind_rot"}}});
    rotor["children"] = Json::array({part("Sail", vec(0, 0, 0), vec(14, 0.2, 1.4), "#bdc3c7"),
                                     part("Sail2", vec(0, 0, 0), vec(1.4, 0.2, 14), "#bdc3c7")});
    children_.push_back(rotor);
  }

  void platform(const std::string& name, double z0, double len, double width, const std::string& colour) {
    Json o = object(name, vec(0, y_ - 0.5, z0 + len / 2));
    o["layer"] = kRoadLayer;
    o["scale"] = vec(width, 1, len);
    o["components"] = Json::array({mesh("box", colour), box(vec(1, 1, 1))});
    children_.push_back(o);
  }

  void finish() {
    flushDeck();
    const double len = 36, width = 32;
    platform("FinalDeck", z_, len, width, "#2c3e50");
    // Low walls keep a bus that rolls on after the win from dropping off.
    const double zc = z_ + len / 2;
    for (int side : {-1, 1}) {
      Json wall = part(next("FinalWall"), vec(side * width / 2, y_ + 0.6, zc), vec(0.8, 1.2, len), "#ecf0f1");
      wall["components"].push_back(box(vec(1, 1, 1)));
      children_.push_back(wall);
    }
    Json back = part("FinalWallBack", vec(0, y_ + 0.6, z_ + len), vec(width, 1.2, 0.8), "#ecf0f1");
    back["components"].push_back(box(vec(1, 1, 1)));
    children_.push_back(back);
    Json o = object("FinalPlatform", vec(0, y_ + 0.05, z_ + 6));
    o["components"] = Json::array({box(vec(width - 2, 4, 8), vec(0, 2, 0), true),
                                   {{"kind", "StuntFinalPosition"}},
                                   {{"kind", "GuideTarget"}, {"order", 1}, {"label", "Finish"}, {"what", "platform"}}});
    // A chequered band across the platform and an arch over its entry.
    Json flag = Json::array();
    for (int i = 0; i < 8; ++i)
      flag.push_back(part("Square" + std::to_string(i), vec(-width / 2 + 2 + i * 4, 0.02, 0), vec(4, 0.04, 4),
                          i % 2 ? "#111111" : "#fafafa"));
    // The arch stands well into the platform, so that the camera, which stops as the bus
    // arrives, sees it whole.
    flag.push_back(part("ArchLeft", vec(-width / 2 + 1, 3.5, 12), vec(0.8, 7, 0.8), "#e74c3c"));
    flag.push_back(part("ArchRight", vec(width / 2 - 1, 3.5, 12), vec(0.8, 7, 0.8), "#e74c3c"));
    flag.push_back(part("ArchTop", vec(0, 7, 12), vec(width - 1, 1.4, 0.8), "#e74c3c"));
    o["children"] = flag;
    children_.push_back(o);
    z_ += len;
  }

  // What lies below the deck: open sea, or a gorge between rock walls.
  Json terrain() {
    const double from = -80, to = z_ + 120, len = to - from, mid = (from + to) / 2;
    Json t = object(t_.terrain == "sea" ? "Sea" : "Canyon", vec(0, 0, 0));
    Json kids = Json::array();
    if (t_.terrain == "sea") {
      // The sea is a volume the bus sinks into: the ray-cast wheels would ride on a solid
      // surface and the body would never touch the water. The sea bed stops the fall.
      Json water = part("Water", vec(0, 0, mid), vec(900, 5, len + 600), "#1f6fa8");
      water["tag"] = "Water";
      water["components"].push_back(box(vec(1, 1, 1), nullptr, true));
      kids.push_back(water);
      Json bed = object("SeaBed", vec(0, -3, mid));
      bed["components"] = Json::array({box(vec(900, 1, len + 600))});
      kids.push_back(bed);
      kids.push_back(part("Foam", vec(0, kSeaLevel + 0.02, mid), vec(t_.width + 6, 0.02, len), "#5fa8d6", "box", true));
    } else {
      Json floor = part("Floor", vec(0, -1, mid), vec(160, 2, len), "#7b5e45");
      floor["components"].push_back(box(vec(1, 1, 1)));
      kids.push_back(floor);
      kids.push_back(part("River", vec(0, 0.05, mid), vec(10, 0.1, len), "#2874a6"));
      for (int side : {-1, 1}) {
        kids.push_back(part(side < 0 ? "WallLeft" : "WallRight", vec(side * (halfW_ + 40), kCanyonDeck / 2 + 4, mid),
                            vec(30, kCanyonDeck + 8, len), "#a0522d"));
      }
      // A fall ends the run well before the rocks.
      Json fall = object("FailZone", vec(0, 0, mid));
      fall["tag"] = "stuntfail";
      fall["components"] = Json::array({box(vec(90, 10, len), vec(0, 5, 0), true)});
      kids.push_back(fall);
    }
    t["children"] = kids;
    return t;
  }

  const Track& t_;
  double halfW_;
  double z_ = 0, y_ = 0, flatFrom_ = 0;
  std::map<std::string, int> count_;
  Json children_ = Json::array();
  Json checkpoints_ = Json::array();
};

// One value a line, as the other scene files are written, except that a list of numbers (a
// position, a scale) stays on one line.
std::string compact(const std::string& text) {
  std::string out;
  std::stringstream in(text);
  std::string line;
  std::vector<std::string> pending;  // an opened list whose items are all numbers so far
  auto isNumber = [](const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return false;
    std::string v = s.substr(b);
    if (!v.empty() && v.back() == ',') v.pop_back();
    return !v.empty() && v.find_first_not_of("-+.0123456789e") == std::string::npos;
  };
  auto flush = [&] {
    for (const auto& l : pending) out += l + "\n";
    pending.clear();
  };
  while (std::getline(in, line)) {
    if (!pending.empty()) {
      const auto b = line.find_first_not_of(' ');
      const std::string body = b == std::string::npos ? "" : line.substr(b);
      if (isNumber(line)) {
        pending.push_back(line);
        continue;
      }
      if (body.rfind("]", 0) == 0 && pending.size() > 1) {
        std::string joined = pending[0];
        for (std::size_t i = 1; i < pending.size(); ++i) {
          std::string v = pending[i].substr(pending[i].find_first_not_of(' '));
          joined += v;
          if (v.back() == ',') joined += " ";
        }
        out += joined + body + "\n";
        pending.clear();
        continue;
      }
      flush();
    }
    if (!line.empty() && line.back() == '[') {
      pending.push_back(line);
      continue;
    }
    out += line + "\n";
  }
  flush();
  return out;
}

std::string generate(const std::vector<Track>& tracks) {
  Json root = {{"name", "HurdleTracks"}, {"children", Json::array()}};
  for (const Track& t : tracks) root["children"].push_back(Builder(t).build());
  return compact(root.dump(1));
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 4 && std::string(argv[1]) == "--check";
  if (argc != 3 && !check) {
    std::cerr << "usage: gentracks [--check] DESCRIPTION OUTPUT\n";
    return 2;
  }
  const std::string description = argv[argc - 2], output = argv[argc - 1];
  std::string made;
  try {
    std::ifstream in(description);
    if (!in) throw std::runtime_error("cannot be read");
    made = generate(parse(in));
  } catch (const std::exception& e) {
    std::cerr << description << ": " << e.what() << "\n";
    return 1;
  }
  return gen::writeOrCheck(check, {{output, made}}, description, "build/gentracks " + description + " " + output,
                           "gentracks", 1);
}
