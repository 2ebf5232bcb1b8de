#include "frontend/Minimap.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/World.h"
#include "engine/world/RoadNetwork.h"
#include "engine/world/Wayfinding.h"

namespace frontend {

using engine::Vec2;

void drawMinimap(ImDrawList* dl, const engine::World& world, const engine::Minimap& map, const engine::ui::Rect& r,
                 float screenHeight, float scale) {
  if (r.w <= 0 || r.h <= 0) return;
  engine::guide::Way way = engine::guide::find(world, map.follow);
  if (!engine::guide::shown(world, map.showWith)) way.target = nullptr;
  const ImVec2 p0{r.x, screenHeight - (r.y + r.h)};
  const ImVec2 p1{r.x + r.w, screenHeight - r.y};
  const ImVec2 c{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
  const float rounding = std::min(r.w, r.h) * 0.12f;
  dl->AddRectFilled(p0, p1, IM_COL32(38, 58, 40, 238), rounding);
  if (!way.player) {
    dl->AddRect(p0, p1, IM_COL32(255, 255, 255, 200), rounding, 0, 2 * scale);
    return;
  }

  const float pxPerMetre = (r.w / 2) / std::max(map.metres, 1.0f);
  const float yaw = map.headingUp ? way.heading * engine::math::kDeg2Rad : 0.0f;
  const Vec2 fwd{std::sin(yaw), std::cos(yaw)};
  const Vec2 right{std::cos(yaw), -std::sin(yaw)};
  const Vec2 centre{way.from.x, way.from.z};
  auto toScreen = [&](Vec2 p) {
    const Vec2 d = p - centre;
    return ImVec2(c.x + glm::dot(d, right) * pxPerMetre, c.y - glm::dot(d, fwd) * pxPerMetre);
  };

  // The town is far bigger than the map: what lies wholly outside it (its anti-aliased rim
  // included) would only be clipped away, after costing its triangles all the same.
  auto onMap = [&](float x0, float y0, float x1, float y1, float reach) {
    reach += 1;
    return x1 + reach >= p0.x && x0 - reach <= p1.x && y1 + reach >= p0.y && y0 - reach <= p1.y;
  };
  dl->PushClipRect(p0, p1, true);
  if (const engine::RoadNetwork* net = engine::roads::find(world); net && net->valid()) {
    // Parks and water under the streets: four corners each, turned with the map.
    auto areas = [&](const std::vector<float>& rects, ImU32 col) {
      for (std::size_t i = 0; i + 3 < rects.size(); i += 4) {
        const ImVec2 q[4] = {toScreen({rects[i], rects[i + 1]}), toScreen({rects[i + 2], rects[i + 1]}),
                             toScreen({rects[i + 2], rects[i + 3]}), toScreen({rects[i], rects[i + 3]})};
        if (!onMap(std::min({q[0].x, q[1].x, q[2].x, q[3].x}), std::min({q[0].y, q[1].y, q[2].y, q[3].y}),
                   std::max({q[0].x, q[1].x, q[2].x, q[3].x}), std::max({q[0].y, q[1].y, q[2].y, q[3].y}), 0))
          continue;
        dl->AddConvexPolyFilled(q, 4, col);
      }
    };
    areas(net->parks, IM_COL32(70, 125, 55, 255));
    areas(net->water, IM_COL32(60, 125, 190, 255));
    const float road = std::max(3.0f * scale, net->width * pxPerMetre);
    const ImU32 kerb = IM_COL32(205, 200, 185, 255), tarmac = IM_COL32(95, 98, 104, 255);
    for (int pass = 0; pass < 2; ++pass) {
      const float w = pass == 0 ? road + 2 * scale : road;
      const ImU32 col = pass == 0 ? kerb : tarmac;
      for (std::size_t e = 0; e < net->edgeCount(); ++e) {
        const ImVec2 a = toScreen(net->node(static_cast<std::size_t>(net->edges[2 * e])));
        const ImVec2 b = toScreen(net->node(static_cast<std::size_t>(net->edges[2 * e + 1])));
        if (onMap(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), w))
          dl->AddLine(a, b, col, w);
      }
      for (std::size_t n = 0; n < net->nodeCount(); ++n) {
        const ImVec2 at = toScreen(net->node(n));
        if (onMap(at.x, at.y, at.x, at.y, w)) dl->AddCircleFilled(at, w / 2, col, 12);
      }
    }
  }

  if (way.target != nullptr && way.route.size() >= 2) {
    std::vector<ImVec2> line;
    for (const Vec2& p : way.route) line.push_back(toScreen(p));
    const float w = std::max(3.0f * scale, 4.5f * pxPerMetre);
    dl->AddPolyline(line.data(), static_cast<int>(line.size()), IM_COL32(10, 40, 90, 255), 0, w + 2.5f * scale);
    dl->AddPolyline(line.data(), static_cast<int>(line.size()), IM_COL32(60, 190, 255, 255), 0, w);
  }

  // The objective: a pin on the map, or on its edge toward the objective when it is off it.
  if (way.target != nullptr) {
    ImVec2 t = toScreen({way.to.x, way.to.z});
    const float inset = 10 * scale;
    const bool off = t.x < p0.x + inset || t.x > p1.x - inset || t.y < p0.y + inset || t.y > p1.y - inset;
    if (off) {
      const float dx = t.x - c.x, dy = t.y - c.y;
      const float k = std::min((r.w / 2 - inset) / std::max(std::abs(dx), 1e-3f),
                               (r.h / 2 - inset) / std::max(std::abs(dy), 1e-3f));
      t = ImVec2(c.x + dx * k, c.y + dy * k);
    }
    const float rad = 7 * scale;
    dl->AddCircleFilled(t, rad + 2 * scale, IM_COL32(255, 255, 255, 255), 20);
    dl->AddCircleFilled(t, rad, IM_COL32(255, 140, 26, 255), 20);
  }

  // The bus: an arrow at the centre, pointing the way it faces.
  {
    const float h = map.headingUp ? 0.0f : way.heading * engine::math::kDeg2Rad;
    const Vec2 f{std::sin(h), -std::cos(h)};  // screen: up is -y
    const Vec2 s{-f.y, f.x};
    const float len = 11 * scale;
    auto at = [&](float a, float b) { return ImVec2(c.x + f.x * a + s.x * b, c.y + f.y * a + s.y * b); };
    const ImVec2 tri[4] = {at(len, 0), at(-len * 0.7f, len * 0.7f), at(-len * 0.35f, 0), at(-len * 0.7f, -len * 0.7f)};
    dl->AddConvexPolyFilled(tri, 3, IM_COL32(255, 255, 255, 255));
    const ImVec2 tri2[3] = {tri[0], tri[2], tri[3]};
    dl->AddConvexPolyFilled(tri2, 3, IM_COL32(255, 255, 255, 255));
    dl->AddPolyline(tri, 4, IM_COL32(20, 20, 20, 255), ImDrawFlags_Closed, 1.5f * scale);
  }

  // North, on the rim, when the map turns with the bus.
  if (map.headingUp) {
    const Vec2 north = centre + Vec2(0, 1) * (map.metres * 0.86f);
    const ImVec2 n = toScreen(north);
    dl->AddCircleFilled(n, 9 * scale, IM_COL32(20, 30, 20, 220), 16);
    const char* label = "N";
    const float px = 14 * scale;
    const ImVec2 size = ImGui::GetFont()->CalcTextSizeA(px, 1e9f, 0, label);
    dl->AddText(ImGui::GetFont(), px, ImVec2(n.x - size.x / 2, n.y - size.y / 2), IM_COL32(255, 255, 255, 255), label);
  }
  dl->PopClipRect();
  dl->AddRect(p0, p1, IM_COL32(255, 255, 255, 210), rounding, 0, 2.5f * scale);
}

}  // namespace frontend
