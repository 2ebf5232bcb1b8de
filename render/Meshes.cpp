#include "render/Meshes.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "render/PersonFigure.h"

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

}  // namespace

MeshData buildMesh(const std::string& name) {
  MeshData out;
  Builder b(out);
  if (name == "bus") {
    bus(b);
    return out;
  }
  if (name == "person") return buildPerson();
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
