#include "frontend/GuideArrow.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/Looks.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/world/Wayfinding.h"

namespace frontend {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

namespace {

constexpr float kLookAhead = 24;  // metres along the route the arrow points at

// The active camera's view and projection, as the scene renderer builds them.
bool viewProjection(const engine::World& world, float width, float height, Mat4& out) {
  const engine::Camera* cam = engine::render::activeCamera(world);
  if (cam == nullptr || width <= 0 || height <= 0) return false;
  const engine::Transform& t = cam->transform();
  const float nearClip = std::max(cam->nearClipPlane, 0.001f);
  const float farClip = std::max(cam->farClipPlane, nearClip * 2);
  const float fov = std::clamp(cam->fieldOfView, 1.0f, 179.0f) * engine::math::kDeg2Rad;
  const Mat4 camWorld = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  const Mat4 view = glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(camWorld);
  out = glm::perspective(fov, width / height, nearClip, farClip) * view;
  return true;
}

// A U-turn over the bus, for a way that starts behind it: an arrow pointing straight down
// into the bus reads as nothing. Up the right, over the top and down the left, with its head
// pointing down, as on a road sign.
constexpr float kTurnR = 20, kTurnThick = 11, kTurnHead = 13, kTurnShadow = 6;

void drawTurnRound(ImDrawList* dl, ImVec2 at, float scale) {
  const float r = kTurnR * scale, thick = kTurnThick * scale, head = kTurnHead * scale;
  auto shape = [&](ImVec2 off, ImU32 col) {
    const ImVec2 c{at.x + off.x, at.y + off.y};
    dl->PathLineTo({c.x + r, c.y + r * 1.1f});
    dl->PathArcTo(c, r, 0, -engine::math::kPi, 24);
    dl->PathLineTo({c.x - r, c.y + r * 0.35f});
    dl->PathStroke(col, 0, thick);
    dl->AddTriangleFilled({c.x - r - head, c.y + r * 0.35f}, {c.x - r + head, c.y + r * 0.35f},
                          {c.x - r, c.y + r * 0.35f + head * 1.3f}, col);
  };
  for (float k = kTurnShadow; k >= 1; k -= 1) shape(ImVec2(0, k * scale), IM_COL32(150, 78, 0, 255));
  shape(ImVec2(0, 0), IM_COL32(255, 184, 28, 255));
}

}  // namespace

TurnRoundExtent turnRoundExtent(float scale) {
  return {(kTurnR + kTurnHead) * scale, (kTurnR + kTurnThick / 2) * scale,
          (kTurnR * 1.1f + kTurnThick / 2 + kTurnShadow) * scale};
}

engine::Vec2 turnRoundPlace(const engine::World& world, const engine::GuideArrow& arrow, engine::Vec2 at, float width,
                            float height, float scale) {
  if (arrow.keepClear.empty()) return at;
  const TurnRoundExtent e = turnRoundExtent(scale);
  const float gap = 10 * scale;
  std::vector<const engine::SceneObject*> clear;
  for (const std::string& path : arrow.keepClear)
    if (const engine::SceneObject* o = world.findPath(path); o != nullptr && o->activeInHierarchy()) clear.push_back(o);
  if (clear.empty()) return at;
  // Banners stacked one under another push the sign on down past each in turn.
  for (const engine::ui::Element& el : engine::ui::layout(world, {width, height})) {
    if (std::find(clear.begin(), clear.end(), el.object) == clear.end()) continue;
    const float top = height - (el.rect.y + el.rect.h), bottom = height - el.rect.y;
    const bool across = at.x + e.half > el.rect.x && at.x - e.half < el.rect.x + el.rect.w;
    const bool overlaps = at.y + e.down + gap > top && at.y - e.up - gap < bottom;
    if (across && overlaps) at.y = bottom + e.up + gap;
  }
  return at;
}

void drawGuideArrow(ImDrawList* dl, const engine::World& world, const engine::GuideArrow& arrow,
                    const engine::ui::Rect& rect, float width, float height, float scale, const DrawText& text) {
  if (!engine::guide::shown(world, arrow.showWith)) return;
  const engine::guide::Way way = engine::guide::find(world, arrow.follow);
  if (!way.player || way.target == nullptr) return;

  Mat4 viewProj;
  if (viewProjection(world, width, height, viewProj)) {
    // Along the way the minimap draws, a few metres on: down the street to the junction,
    // then round the corner, never straight through a block.
    const engine::Vec2 way2 = engine::guide::direction(way, kLookAhead);
    Vec3 d{way2.x, 0, way2.y};
    const Vec3 base = way.from + Vec3(0, arrow.height, 0);
    const Vec4 c0 = viewProj * Vec4(base, 1);
    if (way.turnRound && c0.w > 0.05f) {
      const engine::Vec2 at =
          turnRoundPlace(world, arrow, {(c0.x / c0.w * 0.5f + 0.5f) * width, (0.5f - c0.y / c0.w * 0.5f) * height},
                         width, height, scale);
      drawTurnRound(dl, ImVec2(at.x, at.y), scale);
    } else if (glm::length(d) > 0.01f && c0.w > 0.05f) {
      // The way to go as the camera sees it: the screen direction of a step on the ground
      // from the bus toward the objective (at the camera's own height a step ahead would
      // shrink into the horizon). Straight ahead points up the screen, a turn to the right
      // points right, behind points down.
      d = glm::normalize(d);
      const Vec4 g0 = viewProj * Vec4(way.from, 1);
      const Vec4 g1 = viewProj * Vec4(way.from + d * std::max(arrow.size, 0.5f), 1);
      auto screen = [&](const Vec4& c) {
        return ImVec2((c.x / c.w * 0.5f + 0.5f) * width, (0.5f - c.y / c.w * 0.5f) * height);
      };
      const ImVec2 at = screen(c0);
      ImVec2 dir{0, -1};
      if (g0.w > 0.05f && g1.w > 0.05f) {
        const ImVec2 from = screen(g0), tip = screen(g1);
        const float dx = tip.x - from.x, dy = tip.y - from.y, l = std::sqrt(dx * dx + dy * dy);
        if (l > 0.5f) dir = ImVec2(dx / l, dy / l);
      } else {
        dir = ImVec2(0, 1);
      }
      const ImVec2 side{-dir.y, dir.x};
      const float L = 34 * scale;
      auto pt = [&](float a, float b, ImVec2 off) {
        return ImVec2(at.x + dir.x * a * L + side.x * b * L + off.x, at.y + dir.y * a * L + side.y * b * L + off.y);
      };
      auto arrowAt = [&](ImVec2 off, ImU32 col) {
        const ImVec2 shaft[4] = {pt(-0.9f, -0.28f, off), pt(0.1f, -0.28f, off), pt(0.1f, 0.28f, off),
                                 pt(-0.9f, 0.28f, off)};
        const ImVec2 head[3] = {pt(0.1f, -0.75f, off), pt(1.0f, 0, off), pt(0.1f, 0.75f, off)};
        dl->AddConvexPolyFilled(shaft, 4, col);
        dl->AddConvexPolyFilled(head, 3, col);
      };
      // A solid look: the arrow's dark underside a few pixels down, then its face and rim.
      for (float k = 6; k >= 1; k -= 1) arrowAt(ImVec2(0, k * scale), IM_COL32(150, 78, 0, 255));
      arrowAt(ImVec2(0, 0), IM_COL32(255, 184, 28, 255));
      const ImVec2 rim[7] = {pt(-0.9f, -0.28f, {}), pt(0.1f, -0.28f, {}), pt(0.1f, -0.75f, {}), pt(1.0f, 0, {}),
                             pt(0.1f, 0.75f, {}),   pt(0.1f, 0.28f, {}),  pt(-0.9f, 0.28f, {})};
      dl->AddPolyline(rim, 7, IM_COL32(70, 35, 0, 255), ImDrawFlags_Closed, 2.5f * scale);
    }
  }

  // The caption, on a dark pill so that it reads over sky and buildings alike.
  const std::string caption = engine::guide::caption(way);
  if (caption.empty() || rect.w <= 0 || rect.h <= 0) return;
  const float px = std::clamp(rect.h * 0.55f, 14.0f * scale, 40.0f * scale);
  const ImVec2 size = ImGui::GetFont()->CalcTextSizeA(px, 1e9f, 0, caption.c_str());
  const float padX = 18 * scale;
  const float cx = rect.x + rect.w / 2, cy = height - (rect.y + rect.h / 2);
  const float halfW = std::min(rect.w / 2, size.x / 2 + padX), halfH = rect.h / 2;
  dl->AddRectFilled({cx - halfW, cy - halfH}, {cx + halfW, cy + halfH}, IM_COL32(15, 20, 30, 200), halfH);
  dl->AddRect({cx - halfW, cy - halfH}, {cx + halfW, cy + halfH}, IM_COL32(255, 184, 28, 255), halfH, 0, 2 * scale);
  text(caption, rect, px, IM_COL32(255, 255, 255, 255));
}

}  // namespace frontend
