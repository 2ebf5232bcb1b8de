#include "frontend/Meshes.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <utility>

#include "frontend/PersonFigure.h"

namespace frontend {

using engine::Color;
using engine::Mat4;
using engine::Vec3;

namespace {

constexpr float kPi = engine::math::kPi;

class Builder {
 public:
  explicit Builder(MeshData& out) : out_(out) {}

  void beginPart(Color c) { out_.parts.push_back({static_cast<std::uint32_t>(out_.indices.size()), 0, c}); }
  void endPart() {
    MeshPart& p = out_.parts.back();
    p.count = static_cast<std::uint32_t>(out_.indices.size()) - p.first;
  }
  void setTransform(const Mat4& m) { m_ = m; }

  // The normal comes from the transformed corners, so scaled and rotated parts stay right.
  void tri(Vec3 a, Vec3 b, Vec3 c) {
    a = Vec3(m_ * engine::Vec4(a, 1));
    b = Vec3(m_ * engine::Vec4(b, 1));
    c = Vec3(m_ * engine::Vec4(c, 1));
    const Vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // The collapsed corners at a pole: relative to the edges, so that a sliver left by
    // rounding cannot come through with a normal pointing anywhere.
    if (len <= 1e-4f * glm::length(b - a) * glm::length(c - a)) return;
    const Vec3 unit = n / len;
    const auto base = static_cast<std::uint32_t>(out_.vertices.size());
    out_.vertices.push_back({a, unit});
    out_.vertices.push_back({b, unit});
    out_.vertices.push_back({c, unit});
    out_.indices.insert(out_.indices.end(), {base, base + 1, base + 2});
  }
  // Four shared corners where the quad is flat and whole: a software vertex stage shades
  // every vertex, so this saves a third of the work over two separate triangles.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    const Vec3 wa = Vec3(m_ * engine::Vec4(a, 1));
    const Vec3 wb = Vec3(m_ * engine::Vec4(b, 1));
    const Vec3 wc = Vec3(m_ * engine::Vec4(c, 1));
    const Vec3 wd = Vec3(m_ * engine::Vec4(d, 1));
    const Vec3 n1 = glm::cross(wb - wa, wc - wa);
    const Vec3 n2 = glm::cross(wc - wa, wd - wa);
    const float l1 = glm::length(n1);
    const float l2 = glm::length(n2);
    const bool whole = l1 > 1e-4f * glm::length(wb - wa) * glm::length(wc - wa) &&
                       l2 > 1e-4f * glm::length(wc - wa) * glm::length(wd - wa);
    if (!whole || glm::dot(n1 / l1, n2 / l2) < 0.9999f) {
      tri(a, b, c);
      tri(a, c, d);
      return;
    }
    const Vec3 unit = n1 / l1;
    const auto base = static_cast<std::uint32_t>(out_.vertices.size());
    for (const Vec3& p : {wa, wb, wc, wd}) out_.vertices.push_back({p, unit});
    out_.indices.insert(out_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }

  // A unit cube centred on the origin.
  void box() {
    struct Face {
      Vec3 n, u, v;  // u x v = n
    };
    static const Face kFaces[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Face& f : kFaces) {
      const Vec3 c = f.n * 0.5f;
      const Vec3 u = f.u * 0.5f;
      const Vec3 v = f.v * 0.5f;
      quad(c - u - v, c + u - v, c + u + v, c - u + v);
    }
  }

  // Radius 0.5 around the Y axis, from y = -1 to 1.
  void cylinder(int segments = 16) {
    const float r = 0.5f;
    for (int i = 0; i < segments; ++i) {
      const float t0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      const float t1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
      const Vec3 p0{r * std::cos(t0), 0, r * std::sin(t0)};
      const Vec3 p1{r * std::cos(t1), 0, r * std::sin(t1)};
      const Vec3 lo{0, -1, 0};
      const Vec3 hi{0, 1, 0};
      quad(p0 + lo, p0 + hi, p1 + hi, p1 + lo);
      tri(hi, p1 + hi, p0 + hi);
      tri(lo, p0 + lo, p1 + lo);
    }
  }

  // Rings of latitude, each with a height offset; a capsule is a sphere split at its equator.
  void rings(const std::vector<std::pair<float, float>>& latOffset, int segments) {
    const float r = 0.5f;
    auto at = [&](std::size_t ring, int seg) {
      const float lat = latOffset[ring].first;
      const float lon = 2 * kPi * static_cast<float>(seg) / static_cast<float>(segments);
      // cos(pi/2) is not quite 0 in floats; the poles must be single points.
      const float ringR = std::abs(std::abs(lat) - kPi / 2) < 1e-5f ? 0.0f : r * std::cos(lat);
      return Vec3(ringR * std::cos(lon), r * std::sin(lat) + latOffset[ring].second, ringR * std::sin(lon));
    };
    for (std::size_t j = 0; j + 1 < latOffset.size(); ++j)
      for (int i = 0; i < segments; ++i) quad(at(j, i), at(j + 1, i), at(j + 1, i + 1), at(j, i + 1));
  }

  void sphere() {
    std::vector<std::pair<float, float>> lat;
    const int n = 10;
    for (int j = 0; j <= n; ++j) lat.emplace_back(-kPi / 2 + kPi * static_cast<float>(j) / n, 0.0f);
    rings(lat, 16);
  }

  void capsule() {
    std::vector<std::pair<float, float>> lat;
    const int half = 5;
    for (int j = 0; j <= half; ++j) lat.emplace_back(-kPi / 2 + kPi / 2 * static_cast<float>(j) / half, -0.5f);
    for (int j = 0; j <= half; ++j) lat.emplace_back(kPi / 2 * static_cast<float>(j) / half, 0.5f);
    rings(lat, 16);
  }

  void plane() {
    const Vec3 u{0, 0, 5};
    const Vec3 v{5, 0, 0};
    quad(-u - v, u - v, u + v, -u + v);
  }

  // A box of `size` centred at `centre`.
  void boxAt(Vec3 centre, Vec3 size) {
    setTransform(glm::scale(glm::translate(Mat4(1), centre), size));
    box();
    setTransform(Mat4(1));
  }

  // A wheel: a cylinder turned to run along X.
  void wheelAt(Vec3 centre, float radius, float width) {
    Mat4 m = glm::translate(Mat4(1), centre);
    m = glm::rotate(m, kPi / 2, Vec3(0, 0, 1));
    m = glm::scale(m, Vec3(radius * 2, width * 0.5f, radius * 2));
    setTransform(m);
    cylinder(16);
    setTransform(Mat4(1));
  }

 private:
  MeshData& out_;
  Mat4 m_{1};
};

void bus(Builder& b) {
  b.beginPart({0.95f, 0.72f, 0.1f, 1});  // body
  b.boxAt({0, 1.75f, 0}, {2.5f, 2.5f, 10});
  b.boxAt({0, 3.05f, 0}, {2.3f, 0.1f, 9.6f});
  b.boxAt({0, 0.6f, 5.05f}, {2.4f, 0.3f, 0.2f});
  b.boxAt({0, 0.6f, -5.05f}, {2.4f, 0.3f, 0.2f});
  b.endPart();

  b.beginPart({0.22f, 0.3f, 0.38f, 1});  // windows
  for (float side : {-1.0f, 1.0f})
    for (float z : {-3.6f, -2.0f, -0.4f, 1.2f, 2.8f}) b.boxAt({side * 1.26f, 2.25f, z}, {0.04f, 0.9f, 1.4f});
  b.boxAt({1.26f, 1.6f, 4.3f}, {0.04f, 1.9f, 0.9f});  // the door, on the kerb side
  b.boxAt({0, 2.05f, 5.01f}, {2.2f, 1.3f, 0.04f});
  b.boxAt({0, 2.35f, -5.01f}, {2.0f, 0.7f, 0.04f});
  b.endPart();

  b.beginPart({0.08f, 0.08f, 0.08f, 1});  // wheels
  for (float side : {-1.0f, 1.0f})
    for (float z : {-3.3f, 3.3f}) b.wheelAt({side * 1.1f, 0.5f, z}, 0.5f, 0.35f);
  b.endPart();

  b.beginPart({1, 0.95f, 0.7f, 1});  // lamps
  for (float side : {-1.0f, 1.0f}) {
    b.boxAt({side * 0.85f, 0.95f, 5.02f}, {0.4f, 0.25f, 0.05f});
    b.boxAt({side * 0.95f, 0.95f, -5.02f}, {0.3f, 0.25f, 0.05f});
  }
  b.endPart();
}

// The game's four buses share a palette of parts, each painted by its material:
// 0 paint, 1 glass, 2 trim (bumpers, skirts, bellows), 3 headlamps, 4 tail and brake lamps,
// 5 accent (roof, stripe), 6 destination sign. Origin on the road under the middle, front +Z.
enum BusPart { kPaint, kGlass, kTrim, kHead, kTail, kAccent, kSign, kBusParts };

class BusBuilder {
 public:
  explicit BusBuilder(Builder& b) : b_(b), boxes_(kBusParts) {}
  void box(BusPart p, Vec3 centre, Vec3 size) { boxes_[p].push_back({centre, size}); }
  // A side window band broken by pillars of paint every `pitch` metres.
  void windows(float y0, float y1, float z0, float z1, float pitch, float halfWidth) {
    for (float side : {-1.0f, 1.0f}) {
      const int n = std::max(1, static_cast<int>((z1 - z0) / pitch));
      const float step = (z1 - z0) / static_cast<float>(n);
      for (int i = 0; i < n; ++i) {
        const float zc = z0 + step * (static_cast<float>(i) + 0.5f);
        box(kGlass, {side * halfWidth, (y0 + y1) / 2, zc}, {0.04f, y1 - y0, step - 0.18f});
      }
    }
  }
  void lamps(float halfLength, float halfWidth, float y) {
    for (float side : {-1.0f, 1.0f}) {
      box(kHead, {side * (halfWidth - 0.35f), y, halfLength + 0.02f}, {0.42f, 0.26f, 0.05f});
      box(kTail, {side * (halfWidth - 0.2f), y + 0.25f, -halfLength - 0.02f}, {0.26f, 0.7f, 0.05f});
    }
  }
  void finish() {
    const Color defaults[kBusParts] = {{0.95f, 0.72f, 0.1f, 1}, {0.2f, 0.28f, 0.36f, 1},  {0.1f, 0.1f, 0.11f, 1},
                                       {1, 0.95f, 0.75f, 1},    {0.55f, 0.05f, 0.04f, 1}, {0.9f, 0.9f, 0.92f, 1},
                                       {1, 0.7f, 0.1f, 1}};
    for (int p = 0; p < kBusParts; ++p) {
      b_.beginPart(defaults[p]);
      for (const auto& [c, sz] : boxes_[static_cast<std::size_t>(p)]) b_.boxAt(c, sz);
      b_.endPart();
    }
  }

 private:
  Builder& b_;
  std::vector<std::vector<std::pair<Vec3, Vec3>>> boxes_;
};

// A low-floor city bus: flat front, deep windows, two doors on the kerb side, a roof pod.
void cityBus(Builder& b) {
  BusBuilder m(b);
  m.box(kPaint, {0, 1.75f, 0}, {2.5f, 2.7f, 11.9f});
  m.box(kTrim, {0, 0.55f, 0}, {2.52f, 0.3f, 11.6f});
  m.box(kTrim, {0, 0.6f, 5.97f}, {2.45f, 0.35f, 0.12f});
  m.box(kTrim, {0, 0.6f, -5.97f}, {2.45f, 0.35f, 0.12f});
  m.windows(1.5f, 2.7f, -5.4f, 3.4f, 1.45f, 1.26f);
  m.box(kGlass, {1.27f, 1.65f, 4.6f}, {0.04f, 2.2f, 1.1f});   // front door
  m.box(kGlass, {1.27f, 1.65f, -0.9f}, {0.04f, 2.2f, 1.2f});  // middle door
  m.box(kGlass, {0, 1.95f, 5.96f}, {2.25f, 1.6f, 0.05f});     // windscreen
  m.box(kSign, {0, 2.93f, 5.96f}, {1.8f, 0.26f, 0.05f});
  m.box(kGlass, {0, 2.35f, -5.96f}, {2.0f, 0.8f, 0.05f});
  m.box(kAccent, {0, 3.22f, -1.0f}, {1.7f, 0.25f, 3.2f});
  m.box(kAccent, {0, 3.12f, 0}, {2.3f, 0.06f, 11.4f});
  m.lamps(5.95f, 1.25f, 0.85f);
  m.finish();
}

// An articulated bus: a front car and a trailer joined by a dark bellows.
void articulatedBus(Builder& b) {
  BusBuilder m(b);
  m.box(kPaint, {0, 1.75f, 2.95f}, {2.5f, 2.7f, 6.5f});
  m.box(kPaint, {0, 1.75f, -3.55f}, {2.5f, 2.7f, 5.3f});
  m.box(kTrim, {0, 1.75f, -0.35f}, {2.3f, 2.4f, 1.1f});  // bellows
  for (float z : {-0.65f, -0.35f, -0.05f}) m.box(kTrim, {0, 1.75f, z}, {2.38f, 2.5f, 0.08f});
  m.box(kTrim, {0, 0.55f, 2.95f}, {2.52f, 0.3f, 6.3f});
  m.box(kTrim, {0, 0.55f, -3.55f}, {2.52f, 0.3f, 5.1f});
  m.windows(1.5f, 2.7f, 0.7f, 4.8f, 1.36f, 1.26f);
  m.windows(1.5f, 2.7f, -5.9f, -1.1f, 1.6f, 1.26f);
  m.box(kGlass, {1.27f, 1.65f, 5.35f}, {0.04f, 2.2f, 1.0f});
  m.box(kGlass, {1.27f, 1.65f, -2.0f}, {0.04f, 2.2f, 1.1f});
  m.box(kGlass, {0, 1.95f, 6.21f}, {2.25f, 1.6f, 0.05f});
  m.box(kSign, {0, 2.93f, 6.21f}, {1.8f, 0.26f, 0.05f});
  m.box(kGlass, {0, 2.35f, -6.21f}, {2.0f, 0.8f, 0.05f});
  m.box(kAccent, {0, 1.35f, 2.95f}, {2.54f, 0.12f, 6.3f});
  m.box(kAccent, {0, 1.35f, -3.55f}, {2.54f, 0.12f, 5.1f});
  m.box(kAccent, {0, 3.2f, 2.5f}, {1.6f, 0.22f, 2.4f});
  m.lamps(6.2f, 1.25f, 0.85f);
  m.finish();
}

// A touring coach: high floor over luggage bays, a tall windscreen, a tinted band and a stripe.
void coach(Builder& b) {
  BusBuilder m(b);
  m.box(kPaint, {0, 1.95f, 0}, {2.55f, 3.1f, 12.0f});
  m.box(kPaint, {0, 3.55f, -0.3f}, {2.35f, 0.12f, 11.0f});  // roof crown
  m.box(kTrim, {0, 0.55f, 0}, {2.57f, 0.22f, 11.7f});
  m.windows(2.05f, 3.25f, -5.6f, 4.4f, 2.0f, 1.285f);
  for (float side : {-1.0f, 1.0f})
    for (float z : {-1.6f, 0.9f}) m.box(kTrim, {side * 1.285f, 1.15f, z}, {0.03f, 0.85f, 2.1f});  // luggage bays
  m.box(kGlass, {1.29f, 1.9f, 5.3f}, {0.04f, 2.5f, 0.9f});
  m.box(kGlass, {0, 2.3f, 6.01f}, {2.35f, 2.0f, 0.05f});
  m.box(kSign, {0, 3.4f, 6.01f}, {1.6f, 0.2f, 0.05f});
  m.box(kGlass, {0, 2.6f, -6.01f}, {2.1f, 0.9f, 0.05f});
  m.box(kAccent, {0, 1.78f, 0}, {2.59f, 0.16f, 11.8f});
  m.box(kAccent, {0, 1.58f, 0.8f}, {2.59f, 0.08f, 10.0f});
  m.box(kTrim, {0, 0.75f, 6.05f}, {2.5f, 0.4f, 0.14f});
  m.box(kTrim, {0, 0.75f, -6.05f}, {2.5f, 0.4f, 0.14f});
  m.lamps(6.0f, 1.27f, 1.05f);
  m.finish();
}

// A double decker: two decks of windows, a stair window at the back, a rounded roof.
void doubleDecker(Builder& b) {
  BusBuilder m(b);
  m.box(kPaint, {0, 2.35f, 0}, {2.5f, 3.9f, 11.0f});
  m.box(kPaint, {0, 4.36f, 0}, {2.3f, 0.12f, 10.7f});
  m.box(kTrim, {0, 0.55f, 0}, {2.52f, 0.3f, 10.7f});
  m.windows(1.45f, 2.45f, -5.0f, 3.4f, 1.4f, 1.26f);  // lower deck
  m.windows(3.0f, 3.95f, -5.1f, 5.1f, 1.45f, 1.26f);  // upper deck
  m.box(kGlass, {1.27f, 1.6f, 4.45f}, {0.04f, 2.1f, 1.1f});
  m.box(kGlass, {0, 1.85f, 5.51f}, {2.2f, 1.3f, 0.05f});   // lower windscreen
  m.box(kGlass, {0, 3.45f, 5.51f}, {2.2f, 0.95f, 0.05f});  // upper front windows
  m.box(kSign, {0, 2.72f, 5.51f}, {1.7f, 0.3f, 0.05f});
  m.box(kGlass, {0, 3.45f, -5.51f}, {2.0f, 0.8f, 0.05f});
  m.box(kGlass, {0, 1.95f, -5.51f}, {1.0f, 0.9f, 0.05f});
  m.box(kAccent, {0, 2.72f, 0}, {2.54f, 0.18f, 10.9f});  // the band between the decks
  m.box(kTrim, {0, 0.62f, 5.53f}, {2.45f, 0.35f, 0.12f});
  m.box(kTrim, {0, 0.62f, -5.53f}, {2.45f, 0.35f, 0.12f});
  m.lamps(5.5f, 1.25f, 0.85f);
  m.finish();
}

// A road wheel along X, tyre (part 0) with a hub and two spokes (part 1) on its +X face,
// so that it shows it turning. Radius 0.5 m; mirror it (scale x -1) for the left side.
void roadWheel(Builder& b) {
  b.beginPart({0.07f, 0.07f, 0.08f, 1});
  b.wheelAt({0, 0, 0}, 0.5f, 0.36f);
  b.endPart();
  b.beginPart({0.75f, 0.76f, 0.78f, 1});
  b.boxAt({0.19f, 0, 0}, {0.03f, 0.5f, 0.5f});
  b.boxAt({0.205f, 0, 0}, {0.03f, 0.62f, 0.1f});
  b.boxAt({0.205f, 0, 0}, {0.03f, 0.1f, 0.62f});
  b.endPart();
}

}  // namespace

MeshData buildMesh(const std::string& name) {
  MeshData out;
  Builder b(out);
  if (name == "bus") {
    bus(b);
    return out;
  }
  if (name == "person") return buildPerson();
  struct Model {
    const char* name;
    void (*build)(Builder&);
  };
  static const Model kModels[] = {{"citybus", cityBus},
                                  {"articulatedbus", articulatedBus},
                                  {"coach", coach},
                                  {"doubledecker", doubleDecker},
                                  {"wheel", roadWheel}};
  for (const Model& m : kModels)
    if (name == m.name) {
      m.build(b);
      return out;
    }
  b.beginPart({0.8f, 0.8f, 0.8f, 1});
  if (name == "box")
    b.box();
  else if (name == "cylinder")
    b.cylinder();
  else if (name == "sphere")
    b.sphere();
  else if (name == "capsule")
    b.capsule();
  else if (name == "plane")
    b.plane();
  b.endPart();
  if (out.indices.empty()) out.parts.clear();
  return out;
}

}  // namespace frontend
