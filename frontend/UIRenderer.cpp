#include "frontend/UIRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/world/Wayfinding.h"
#include "frontend/Gl.h"
#include "frontend/GuideArrow.h"
#include "frontend/Minimap.h"
#include "frontend/SceneRenderer.h"
#include "sdk/AdNetwork.h"

namespace frontend {

using engine::Vec2;
namespace ui = engine::ui;

namespace {

ImU32 toImColor(const engine::Color& c) {
  auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

// A button that is not interactable, and its caption.
constexpr engine::Color kOffTint{0.78f, 0.78f, 0.78f, 0.5f};

engine::Color multiply(const engine::Color& a, const engine::Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Screen rectangles are bottom-left based; ImGui's are top-left.
ImVec2 topLeft(const ui::Rect& r, float h) { return {r.x, h - (r.y + r.h)}; }
ImVec2 bottomRight(const ui::Rect& r, float h) { return {r.x + r.w, h - r.y}; }
ImVec2 flip(Vec2 p, float h) { return {p.x, h - p.y}; }

// ImGui hands a renderer's texture names around as pointers.
ImTextureID imTexture(unsigned glName) {
  return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(glName));  // NOLINT(performance-no-int-to-ptr)
}

enum class Shape { Rect, Circle, Rounded, Flame, Ring };
Shape builtinShape(const std::string& sprite) {
  if (sprite == "circle" || sprite == "Knob") return Shape::Circle;
  if (sprite == "UISprite" || sprite == "rounded") return Shape::Rounded;
  if (sprite == "ring") return Shape::Ring;
  if (sprite.size() == 6 && sprite.compare(0, 5, "flame") == 0 && sprite[5] >= '1' && sprite[5] <= '4')
    return Shape::Flame;
  return Shape::Rect;
}

// The frames "flame1" ... "flame4" of a flickering flame: a tongue on a round foot, its tip
// at another height and lean in each frame.
std::vector<Vec2> flameFan(const ui::Rect& r, char frame) {
  static constexpr float kHeight[4] = {1.0f, 0.82f, 0.94f, 0.74f};
  static constexpr float kLean[4] = {0.0f, -0.14f, 0.1f, -0.06f};
  const int f = std::clamp(frame - '1', 0, 3);
  const float radius = r.w * 0.42f;
  const Vec2 foot{r.x + r.w * 0.5f, r.y + radius};
  const Vec2 tip{foot.x + kLean[f] * r.w, r.y + r.h * kHeight[f]};
  std::vector<Vec2> pts{tip};
  constexpr int kSteps = 20;
  // Round the foot from one side of the tongue to the other, below the tip.
  for (int i = 0; i <= kSteps; ++i) {
    const float a = engine::math::kPi - 0.35f + (engine::math::kPi + 0.7f) * static_cast<float>(i) / kSteps;
    pts.push_back(foot + Vec2(std::cos(a) * radius, std::sin(a) * radius));
  }
  return pts;
}

// A triangle fan with texture coordinates taken from where each point sits in `r`.
void fan(ImDrawList* dl, const std::vector<Vec2>& pts, const ui::Rect& r, float h, ImU32 col, bool textured) {
  if (pts.size() < 3) return;
  const int tris = static_cast<int>(pts.size()) - 2;
  dl->PrimReserve(tris * 3, static_cast<int>(pts.size()));
  const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
  for (const Vec2& p : pts) {
    const ImVec2 uv = textured ? ImVec2((p.x - r.x) / r.w, 1.0f - (p.y - r.y) / r.h) : white;
    dl->PrimWriteVtx(flip(p, h), uv, col);
  }
  for (int i = 1; i <= tris; ++i) {
    dl->PrimWriteIdx(base);
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
  }
}

// An ellipse filling `r`, as a fan swept clockwise like a radial fill.
std::vector<Vec2> ellipseFan(const ui::Rect& r, int origin, float amount) {
  static constexpr float kStart[4] = {1.5f * engine::math::kPi, 0, 0.5f * engine::math::kPi, engine::math::kPi};
  const float start = kStart[std::clamp(origin, 0, 3)];
  const float sweep = std::clamp(amount, 0.0f, 1.0f) * 2 * engine::math::kPi;
  const int steps = std::max(2, static_cast<int>(48 * amount) + 1);
  std::vector<Vec2> pts{r.center()};
  for (int i = 0; i <= steps; ++i) {
    const float a = start - sweep * static_cast<float>(i) / static_cast<float>(steps);
    pts.push_back(r.center() + Vec2(std::cos(a) * r.w * 0.5f, std::sin(a) * r.h * 0.5f));
  }
  return pts;
}

}  // namespace

bool isDrawnShape(const std::string& sprite) { return builtinShape(sprite) != Shape::Rect; }

RingArc ringArc(float x, float yTop, float w, float hgt, int origin, float amount) {
  // Bottom, right, top, left, as the radial fill origins go; y points down on screen.
  static constexpr float kStart[4] = {0.5f * engine::math::kPi, 0, -0.5f * engine::math::kPi, engine::math::kPi};
  RingArc a;
  const float outer = std::min(w, hgt) * 0.5f;
  a.thickness = outer * 0.22f;
  a.radius = outer - a.thickness * 0.5f;
  a.cx = x + w * 0.5f;
  a.cy = yTop + hgt * 0.5f;
  a.from = kStart[std::clamp(origin, 0, 3)];
  a.to = a.from + std::clamp(amount, 0.0f, 1.0f) * 2 * engine::math::kPi;
  return a;
}

namespace {

// The band is drawn whole, faint, under the part that is filled, so that an emptying ring
// still reads as a ring.
void drawRing(ImDrawList* dl, const ui::Rect& r, float h, int origin, float amount, ImU32 col) {
  const ImVec2 tl = topLeft(r, h);
  const RingArc a = ringArc(tl.x, tl.y, r.w, r.h, origin, amount);
  const ImVec2 c(a.cx, a.cy);
  const ImU32 faint = (col & ~IM_COL32_A_MASK) | (((col >> IM_COL32_A_SHIFT) & 0xFF) / 4 << IM_COL32_A_SHIFT);
  dl->AddCircle(c, a.radius, faint, 64, a.thickness);
  if (a.to - a.from <= 1e-4f) return;
  const int segments = std::max(2, static_cast<int>(64 * (a.to - a.from) / (2 * engine::math::kPi)) + 1);
  dl->PathArcTo(c, a.radius, a.from, a.to, segments);
  dl->PathStroke(col, ImDrawFlags_None, a.thickness);
}

// The area of triangle abc inside the clip rectangle (x0, y0, x1, y1).
double clippedArea(ImVec2 a, ImVec2 b, ImVec2 c, const ImVec4& clip) {
  std::vector<ImVec2> poly{a, b, c};
  std::vector<ImVec2> next;
  auto cut = [&](auto inside, auto cross) {
    next.clear();
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const ImVec2 p = poly[i];
      const ImVec2 q = poly[(i + 1) % poly.size()];
      if (inside(p)) next.push_back(p);
      if (inside(p) != inside(q)) next.push_back(cross(p, q));
    }
    poly.swap(next);
  };
  auto atX = [](float x) {
    return [x](ImVec2 p, ImVec2 q) { return ImVec2(x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)); };
  };
  auto atY = [](float y) {
    return [y](ImVec2 p, ImVec2 q) { return ImVec2(p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y); };
  };
  cut([&](ImVec2 p) { return p.x >= clip.x; }, atX(clip.x));
  cut([&](ImVec2 p) { return p.x <= clip.z; }, atX(clip.z));
  cut([&](ImVec2 p) { return p.y >= clip.y; }, atY(clip.y));
  cut([&](ImVec2 p) { return p.y <= clip.w; }, atY(clip.w));
  double area = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const ImVec2 p = poly[i];
    const ImVec2 q = poly[(i + 1) % poly.size()];
    area += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return std::abs(area) / 2;
}

}  // namespace

// The draw lists go to the card in two kinds of batch: solid fills, which ImGui draws through
// the atlas's white pixel, skip the texture (under a software rasteriser a texture read is
// paid for every pixel, and the HUD's buttons, panels and dialogs are most of its pixels);
// glyphs and pictures read it. The white pixel reads exactly 1, so each pixel comes out as
// the textured draw would have made it. Each change of program is a draw call, and a draw
// call costs the driver more than a button's pixels, so a run of triangles joins the latest
// batch of its kind unless something drawn since that batch overlaps it: the order only
// matters where pixels are shared.
namespace {

const char* const kHudVs = R"(#version 330 core
uniform mat4 uProj;
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";
const char* const kHudTexturedFs = R"(#version 330 core
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";
const char* const kHudSolidVs = R"(#version 330 core
uniform mat4 uProj;
layout(location = 0) in vec2 aPos;
layout(location = 2) in vec4 aColor;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";
const char* const kHudSolidFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

bool sameRect(const ImVec4& a, const ImVec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

}  // namespace

std::vector<std::vector<unsigned>> batchRuns(const std::vector<DrawRun>& runs) {
  struct Batch {
    const DrawRun* state;
    float box[4];  // what its runs cover
    std::vector<unsigned> runs;
  };
  std::vector<Batch> batches;
  auto sameState = [](const DrawRun& a, const DrawRun& b) {
    return a.textured == b.textured && a.texture == b.texture && a.clip[0] == b.clip[0] && a.clip[1] == b.clip[1] &&
           a.clip[2] == b.clip[2] && a.clip[3] == b.clip[3];
  };
  // Closed boxes: sharing an edge counts, since a pixel centre can sit on it.
  auto overlaps = [](const float* a, const float* b) {
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
  };
  for (unsigned i = 0; i < runs.size(); ++i) {
    const DrawRun& run = runs[i];
    Batch* into = nullptr;
    for (auto b = batches.rbegin(); b != batches.rend(); ++b) {
      if (sameState(*b->state, run)) {
        into = &*b;
        break;
      }
      if (overlaps(b->box, run.box)) break;
    }
    if (into == nullptr) {
      batches.push_back({&run, {run.box[0], run.box[1], run.box[2], run.box[3]}, {}});
      into = &batches.back();
    }
    into->runs.push_back(i);
    for (int k = 0; k < 2; ++k) {
      into->box[k] = std::min(into->box[k], run.box[k]);
      into->box[k + 2] = std::max(into->box[k + 2], run.box[k + 2]);
    }
  }
  std::vector<std::vector<unsigned>> out;
  out.reserve(batches.size());
  for (Batch& b : batches) out.push_back(std::move(b.runs));
  return out;
}

struct UIRenderer::Gpu {
  GLuint textured = 0, solid = 0;
  GLint texturedProj = -1, texturedTex = -1, solidProj = -1;
  GLuint vao = 0, vbo = 0, ebo = 0;
  // Triangles drawn with one state: their indices follow one another in `indices`.
  struct Batch {
    bool textured = false;
    std::uintptr_t texture = 0;
    ImVec4 clip;
    unsigned first = 0, count = 0;
  };
  struct Run {
    DrawRun run;
    unsigned first, count;  // into the draw list's indices
    unsigned vertexOffset;  // what those indices count from
  };
  std::vector<Run> runs;
  std::vector<Batch> batches;
  // Counted from the list's first vertex, 32 bits wide: a batch may join commands that
  // ImGui started at another vertex offset once a list outgrew 16-bit indices.
  std::vector<std::uint32_t> indices;
  bool measuring = false;
  Stats stats;

  Gpu() {
    textured = buildProgram(kHudVs, kHudTexturedFs, "HUD");
    solid = buildProgram(kHudSolidVs, kHudSolidFs, "HUD fill");
    texturedProj = glGetUniformLocation(textured, "uProj");
    texturedTex = glGetUniformLocation(textured, "uTex");
    solidProj = glGetUniformLocation(solid, "uProj");
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
    auto at = [](std::size_t offset) {
      return reinterpret_cast<const void*>(offset);  // NOLINT(performance-no-int-to-ptr)
    };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(ImDrawVert, uv)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  ~Gpu() {
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(textured);
    glDeleteProgram(solid);
  }
  Gpu(const Gpu&) = delete;
  Gpu& operator=(const Gpu&) = delete;

  void batch(const ImDrawList& list, ImVec2 white) {
    runs.clear();
    batches.clear();
    indices.clear();
    auto close = [&](Run& run) {
      DrawRun& d = run.run;
      for (int k = 0; k < 2; ++k) {
        d.box[k] = std::max(d.box[k], d.clip[k]);
        d.box[k + 2] = std::min(d.box[k + 2], d.clip[k + 2]);
      }
      if (run.count > 0 && d.box[2] >= d.box[0] && d.box[3] >= d.box[1]) runs.push_back(run);  // else wholly clipped
    };
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) continue;
      const ImVec4& clip = cmd.ClipRect;
      if (clip.z <= clip.x || clip.w <= clip.y) continue;
      const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
      const ImDrawVert* v = list.VtxBuffer.Data + cmd.VtxOffset;
      const auto texture = reinterpret_cast<std::uintptr_t>(cmd.TextureId);
      auto start = [&](unsigned first, bool textured) {
        Run run{{textured,
                 textured ? texture : 0,
                 {clip.x, clip.y, clip.z, clip.w},
                 {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}},
                first,
                0,
                cmd.VtxOffset};
        return run;
      };
      Run run = start(cmd.IdxOffset, false);
      for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
        bool tex = false;
        for (int k = 0; k < 3; ++k) {
          const ImVec2 uv = v[idx[i + k]].uv;
          tex = tex || uv.x != white.x || uv.y != white.y;
        }
        if (run.count == 0 || tex != run.run.textured) {
          close(run);
          run = start(cmd.IdxOffset + i, tex);
        }
        run.count += 3;
        float* box = run.run.box;
        for (int k = 0; k < 3; ++k) {
          const ImVec2 p = v[idx[i + k]].pos;
          box[0] = std::min(box[0], p.x);
          box[1] = std::min(box[1], p.y);
          box[2] = std::max(box[2], p.x);
          box[3] = std::max(box[3], p.y);
        }
      }
      close(run);
    }
    std::vector<DrawRun> plain(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) plain[i] = runs[i].run;
    for (const std::vector<unsigned>& members : batchRuns(plain)) {
      const DrawRun& head = runs[members.front()].run;
      Batch b;
      b.textured = head.textured;
      b.texture = head.texture;
      b.clip = ImVec4(head.clip[0], head.clip[1], head.clip[2], head.clip[3]);
      b.first = static_cast<unsigned>(indices.size());
      for (unsigned r : members) {
        const ImDrawIdx* from = list.IdxBuffer.Data + runs[r].first;
        for (unsigned k = 0; k < runs[r].count; ++k) indices.push_back(from[k] + runs[r].vertexOffset);
      }
      b.count = static_cast<unsigned>(indices.size()) - b.first;
      batches.push_back(b);
    }
  }

  void count(const ImDrawList& list) {
    stats.vertices += list.VtxBuffer.Size;
    for (const Batch& b : batches) {
      ++stats.draws;
      stats.triangles += static_cast<int>(b.count / 3);
      if (!measuring) continue;
      for (unsigned i = 0; i + 2 < b.count; i += 3) {
        const std::uint32_t* idx = indices.data() + b.first + i;
        const ImDrawVert* v = list.VtxBuffer.Data;
        const double a = clippedArea(v[idx[0]].pos, v[idx[1]].pos, v[idx[2]].pos, b.clip);
        stats.shadedPixels += a;
        if (b.textured) stats.texturedPixels += a;
      }
    }
  }

  void render(const ImDrawData& data, int width, int height, ImVec2 white) {
    stats = {};
    if (width <= 0 || height <= 0) return;
    const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
    const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
    const float proj[16] = {2.0f / (r - l),    0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r),
                            (t + b) / (b - t), 0, 1};
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(solid);
    glUniformMatrix4fv(solidProj, 1, GL_FALSE, proj);
    glUseProgram(textured);
    glUniformMatrix4fv(texturedProj, 1, GL_FALSE, proj);
    glUniform1i(texturedTex, 0);
    GLuint program = textured;
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    std::uintptr_t bound = 0;
    ImVec4 scissor(-1, -1, -1, -1);
    for (int n = 0; n < data.CmdListsCount; ++n) {
      const ImDrawList& list = *data.CmdLists[n];
      batch(list, white);
      if (batches.empty()) continue;
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size * sizeof(ImDrawVert)),
                   list.VtxBuffer.Data, GL_STREAM_DRAW);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                   indices.data(), GL_STREAM_DRAW);
      for (const Batch& batch : batches) {
        const GLuint want = batch.textured ? textured : solid;
        if (want != program) glUseProgram(program = want);
        if (batch.textured && batch.texture != bound) {
          bound = batch.texture;
          glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        }
        const ImVec4& c = batch.clip;
        if (!sameRect(c, scissor)) {
          scissor = c;
          glScissor(static_cast<int>(c.x - l), static_cast<int>(static_cast<float>(height) - (c.w - t)),
                    static_cast<int>(c.z - c.x), static_cast<int>(c.w - c.y));
        }
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(batch.count), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(batch.first * sizeof(std::uint32_t)));  // NOLINT(performance-no-int-to-ptr)
      }
      count(list);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    if (depth) glEnable(GL_DEPTH_TEST);
    if (cull) glEnable(GL_CULL_FACE);
  }
};

UIRenderer::UIRenderer() : metrics_(std::make_unique<TextMetrics>()) {
  IMGUI_CHECKVERSION();
  ImGuiContext* ctx = ImGui::CreateContext(metrics_->atlas());
  context_ = ctx;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.BackendRendererName = "busgame";
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  uploadGlyphs();
  gpu_ = std::make_unique<Gpu>();
}

// The glyphs are coverage only: one channel, which the texture's swizzle reads as white
// with that alpha, the very colour an RGBA copy would hold, at a quarter of the upload.
// WebGL 2 has no swizzle: there the atlas goes up as RGBA.
void UIRenderer::uploadGlyphs() {
  ImFontAtlas* fonts = ImGui::GetIO().Fonts;
  unsigned char* pixels = nullptr;
  int w = 0;
  int h = 0;
#ifdef __EMSCRIPTEN__
  fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
#else
  fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
#endif
  if (pixels == nullptr || w <= 0 || h <= 0) return;
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
#else
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
#endif
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  fontTexture_ = id;
  fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id)));
}

UIRenderer::Stats UIRenderer::stats() const { return gpu_->stats; }
void UIRenderer::measurePixels(bool on) { gpu_->measuring = on; }

UIRenderer::~UIRenderer() {
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  gpu_.reset();
  if (fontTexture_ != 0) {
    const GLuint id = fontTexture_;
    glDeleteTextures(1, &id);
  }
  ImGui::DestroyContext(static_cast<ImGuiContext*>(context_));
}

ImFont* UIRenderer::fontFor(float pixels) const { return metrics_->fontFor(pixels); }

void UIRenderer::draw(engine::World& world, const std::vector<ui::Element>& layout, int width, int height,
                      float guiScale, Vec2 mouse) {
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(context_));
  textures_.setFolder(world.scenesDir() + "/textures");
  if (const sdk::AdNetwork* net = sdk::AdNetwork::find(world))
    textures_.setAdImages([net](const std::string& name) { return net->image(name); });
  else
    textures_.setAdImages(nullptr);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const auto h = static_cast<float>(height);

  std::unordered_map<const engine::SceneObject*, const ui::Element*> byObject;
  for (const ui::Element& e : layout) byObject[e.object] = &e;
  for (const ui::Element& e : layout) {
    const int first = dl->VtxBuffer.Size;
    drawElement(dl, e, h);
    turnWithAncestors(dl, first, e, byObject, h);
  }

  for (const auto& b : world.guiButtons()) {
    const ImVec2 p0(b.rect.x * guiScale, b.rect.y * guiScale);
    const ImVec2 p1((b.rect.x + b.rect.z) * guiScale, (b.rect.y + b.rect.w) * guiScale);
    const bool hover =
        mouse.x >= b.rect.x && mouse.x <= b.rect.x + b.rect.z && mouse.y >= b.rect.y && mouse.y <= b.rect.y + b.rect.w;
    dl->AddRectFilled(p0, p1, hover ? IM_COL32(90, 96, 110, 235) : IM_COL32(52, 56, 66, 225), 4 * guiScale);
    dl->AddRect(p0, p1, IM_COL32(160, 165, 180, 255), 4 * guiScale);
    const ui::Rect r{p0.x, h - p1.y, p1.x - p0.x, p1.y - p0.y};
    const float px = std::clamp(r.h * 0.45f, 13.0f * guiScale, 39.0f * guiScale);
    drawText(dl, b.label, r, h, px, IM_COL32(240, 240, 240, 255), "center");
  }

  drawAds(dl, world, static_cast<float>(width), h, screenShade(layout, static_cast<float>(width), h));

  ImGui::Render();
  gpu_->render(*ImGui::GetDrawData(), width, height, ImGui::GetFontTexUvWhitePixel());
}

void UIRenderer::turnWithAncestors(ImDrawList* dl, int firstVertex, const ui::Element& e,
                                   const std::unordered_map<const engine::SceneObject*, const ui::Element*>& byObject,
                                   float h) {
  // A turned UI object (a needle, a steering wheel) turns with everything drawn under it,
  // each turn about that object's own pivot. Positive angles turn anticlockwise on screen.
  for (const engine::SceneObject* o = e.object; o;) {
    const float z = o->transform().localEulerAngles().z;
    auto it = byObject.find(o);
    if (it != byObject.end() && std::abs(z) > 1e-3f && std::abs(z - 360) > 1e-3f) {
      const ui::Rect& r = it->second->rect;
      const auto* rt = o->GetComponent<engine::RectTransform>();
      const Vec2 pivot = rt ? rt->pivot : Vec2(0.5f, 0.5f);
      const ImVec2 c(r.x + pivot.x * r.w, h - (r.y + pivot.y * r.h));
      const float a = z * engine::math::kDeg2Rad;
      const float cs = std::cos(a), sn = std::sin(a);
      for (int i = firstVertex; i < dl->VtxBuffer.Size; ++i) {
        ImVec2& p = dl->VtxBuffer[i].pos;
        const float dx = p.x - c.x, dy = p.y - c.y;
        p = ImVec2(c.x + dx * cs + dy * sn, c.y - dx * sn + dy * cs);
      }
    }
    const engine::Transform* parent = o->transform().parent();
    o = parent ? &parent->gameObject() : nullptr;
  }
}

void UIRenderer::drawElement(ImDrawList* dl, const ui::Element& e, float h) {
  const engine::SceneObject& obj = *e.object;
  const ui::Rect& r = e.rect;
  if (r.w <= 0 || r.h <= 0) return;
  engine::Color tint{1, 1, 1, 1};
  if (auto* b = obj.GetComponent<engine::Button>(); b && b->enabled()) {
    if (!b->interactable)
      tint = kOffTint;
    else if (b->pressed)
      tint = b->pressedColor;
    else if (b->hovered)
      tint = b->highlightedColor;
    else
      tint = b->normalColor;
  }

  if (auto* img = obj.GetComponent<engine::Image>(); img && img->enabled()) {
    const ImU32 col = toImColor(multiply(img->color, tint));
    const Texture* tex = textures_.get(img->sprite);
    const Shape shape = tex ? Shape::Rect : builtinShape(img->sprite);
    const ui::FillShape fill = ui::fillShape(r, img->fillMethod, img->fillOrigin, img->fillAmount);
    if (shape == Shape::Ring) {
      drawRing(dl, r, h, img->fillOrigin, fill.radial ? static_cast<float>(img->fillAmount) : 1.0f, col);
    } else if (fill.radial) {
      if (shape == Shape::Circle) {
        fan(dl, ellipseFan(r, img->fillOrigin, img->fillAmount), r, h, col, false);
      } else if (tex) {
        dl->PushTextureID(imTexture(tex->id));
        fan(dl, fill.fan, r, h, col, true);
        dl->PopTextureID();
      } else {
        fan(dl, fill.fan, r, h, col, false);
      }
    } else if (fill.rect.w > 0 && fill.rect.h > 0) {
      // Clip only a partial fill: a whole picture may be turned beyond its own rectangle.
      const bool partial = !(fill.rect == r);
      if (partial) dl->PushClipRect(topLeft(fill.rect, h), bottomRight(fill.rect, h), true);
      const ImVec2 p0 = topLeft(r, h);
      const ImVec2 p1 = bottomRight(r, h);
      if (tex) {
        dl->AddImage(imTexture(tex->id), p0, p1, {0, 0}, {1, 1}, col);
      } else if (shape == Shape::Circle) {
        fan(dl, ellipseFan(r, 0, 1), r, h, col, false);
      } else if (shape == Shape::Rounded) {
        dl->AddRectFilled(p0, p1, col, std::min({r.w, r.h}) * 0.25f);
      } else if (shape == Shape::Flame) {
        fan(dl, flameFan(r, img->sprite.back()), r, h, col, false);
      } else {
        dl->AddRectFilled(p0, p1, col);
      }
      if (partial) dl->PopClipRect();
    }
  }

  if (auto* raw = obj.GetComponent<engine::RawImage>(); raw && raw->enabled()) {
    const ImVec2 p0 = topLeft(r, h);
    const ImVec2 p1 = bottomRight(r, h);
    if (const Texture* tex = textures_.get(raw->texture)) {
      dl->AddImage(imTexture(tex->id), p0, p1, {0, 0}, {1, 1}, toImColor(multiply(raw->color, tint)));
    } else {
      // Stands in for art that is not in the build, so the screen's layout still reads.
      dl->PushClipRect(p0, p1, true);
      dl->AddRectFilled(p0, p1, IM_COL32(70, 40, 80, 230));
      for (float x = p0.x - (p1.y - p0.y); x < p1.x; x += 24)
        dl->AddLine({x, p1.y}, {x + (p1.y - p0.y), p0.y}, IM_COL32(110, 70, 120, 255), 2);
      dl->AddRect(p0, p1, IM_COL32(220, 160, 230, 255), 0, 0, 2);
      const std::string label = raw->texture.empty() ? "(no texture)" : raw->texture;
      drawText(dl, label, r, h, std::clamp(r.h * 0.25f, 13.0f * e.scale, 26.0f * e.scale), IM_COL32(255, 230, 255, 255),
               "center");
      dl->PopClipRect();
    }
  }

  if (auto* txt = obj.GetComponent<engine::Text>(); txt && txt->enabled() && !txt->text.empty()) {
    const float px = std::max(1.0f, static_cast<float>(txt->fontSize) * e.scale);
    // A button's caption (on it or on its child) fades with it when it is off.
    const engine::Button* owner = obj.GetComponent<engine::Button>();
    if (owner == nullptr && obj.transform().parent() != nullptr)
      owner = obj.transform().parent()->gameObject().GetComponent<engine::Button>();
    const bool off = owner != nullptr && owner->enabled() && !owner->interactable;
    drawText(dl, txt->text, r, h, px, toImColor(off ? multiply(txt->color, kOffTint) : txt->color), txt->alignment);
  }

  // Way-finding, in the HUD's own drawing order.
  if (auto* map = obj.GetComponent<engine::Minimap>(); map && map->enabled())
    drawMinimap(dl, obj.world(), *map, r, h, e.scale);
  if (auto* arrow = obj.GetComponent<engine::GuideArrow>(); arrow && arrow->enabled())
    drawGuideArrow(dl, obj.world(), *arrow, r, ImGui::GetIO().DisplaySize.x, h, e.scale,
                   [&](const std::string& t, const ui::Rect& at, float px, unsigned col) {
                     drawText(dl, t, at, h, px, col, "center");
                   });
}

ImU32 UIRenderer::screenShade(const std::vector<ui::Element>& layout, float width, float height) {
  // A see-through picture across (nearly) the whole screen is a dialog's dimming; the
  // darkest one counts.
  float best = 0;
  ImU32 shade = 0;
  for (const ui::Element& e : layout) {
    const auto* img = e.object->GetComponent<engine::Image>();
    if (img == nullptr || !img->enabled()) continue;
    const float a = img->color.a;
    if (a < 0.2f || a > 0.97f || e.rect.w * e.rect.h < width * height * 0.95f) continue;
    if (a > best) {
      best = a;
      shade = toImColor(img->color);
    }
  }
  return shade;
}

void UIRenderer::drawAds(ImDrawList* dl, const engine::World& world, float width, float h, ImU32 shade) {
  const sdk::AdNetwork* net = sdk::AdNetwork::find(world);
  if (net == nullptr) return;
  // The network lays its ads out top-left based, as the immediate-mode buttons are.
  auto rectOf = [h](const sdk::Rect& r) { return ui::Rect{r.x, h - (r.y + r.w), r.z, r.w}; };
  auto sub = [](const ui::Rect& r, float fx, float fy, float fw, float fh) {
    return ui::Rect{r.x + r.w * fx, r.y + r.h * fy, r.w * fw, r.h * fh};
  };
  // The network's own scale, so text grows with its panels.
  const float s = std::max(1.0f, h / 480.0f);
  auto px = [s](float base) { return std::max(12.0f, std::round(base * s)); };
  const ImU32 white = IM_COL32(245, 245, 250, 255);
  const ImU32 dim = IM_COL32(185, 190, 205, 255);
  const ImU32 accent = IM_COL32(255, 196, 40, 255);
  const ImU32 dark = IM_COL32(24, 26, 34, 255);

  auto button = [&](const ui::Rect& r, const std::string& caption) {
    const ImVec2 p0 = topLeft(r, h);
    const ImVec2 p1 = bottomRight(r, h);
    dl->AddRectFilled(p0, p1, IM_COL32(30, 170, 90, 255), r.h * 0.25f);
    dl->AddRect(p0, p1, IM_COL32(190, 255, 210, 255), r.h * 0.25f, 0, std::max(1.0f, s));
    drawText(dl, caption, r, h, std::min(px(20), r.h * 0.6f), white, "center");
  };
  auto badge = [&](const std::string& label, Vec2 bottomLeftCorner, float pixels) {
    ImFont* font = fontFor(pixels);
    const float w = font->CalcTextSizeA(pixels, FLT_MAX, 0, label.c_str()).x + pixels * 0.6f;
    const ui::Rect r{bottomLeftCorner.x, bottomLeftCorner.y, w, pixels * 1.3f};
    dl->AddRectFilled(topLeft(r, h), bottomRight(r, h), accent, 3 * s);
    drawText(dl, label, r, h, pixels, dark, "center");
    return r;
  };

  for (const sdk::ScreenAd& a : net->onScreen({width, h})) {
    const ui::Rect panel = rectOf(a.panel);
    if (panel.w <= 0 || panel.h <= 0) continue;
    const ImVec2 p0 = topLeft(panel, h);
    const ImVec2 p1 = bottomRight(panel, h);
    if (a.kind == sdk::AdKind::Banner) {
      dl->AddRectFilled(p0, p1, IM_COL32(250, 250, 252, 255));
      dl->AddRect(p0, p1, IM_COL32(120, 125, 140, 255), 0, 0, std::max(1.0f, s));
      const float pad = 4 * s;
      const float small = px(9);
      badge(a.label, {panel.x + pad, panel.y + panel.h - pad - small * 1.3f}, small);
      // Title and body on the left two thirds, the button on the right, as banners go.
      const ui::Rect text = sub(panel, 0.03f, 0.05f, 0.63f, 0.62f);
      const float titlePx = std::min(px(13), text.h * 0.55f);
      drawText(dl, a.title, {text.x, text.y + text.h * 0.5f, text.w, text.h * 0.5f}, h, titlePx, dark, "left");
      drawText(dl, a.body, {text.x, text.y, text.w, text.h * 0.5f}, h, std::max(12.0f, std::min(px(9), text.h * 0.4f)),
               IM_COL32(70, 74, 88, 255), "left");
      if (!a.callToAction.empty()) button(sub(panel, 0.69f, 0.2f, 0.28f, 0.6f), a.callToAction);
      // A dialog that dims the screen dims the banner too: it is drawn over the UI.
      if (shade != 0) dl->AddRectFilled(p0, p1, shade);
      continue;
    }

    // Full screen: the frozen game shows faintly behind, enough to say it is only paused.
    dl->AddRectFilled(p0, p1, IM_COL32(14, 16, 24, 238));
    const float margin = 16 * s;
    const float labelPx = px(13);
    badge(a.label, {panel.x + margin, panel.y + panel.h - margin - labelPx * 1.3f}, labelPx);

    // The "creative": a card with the product's name in the middle of the screen.
    const float cardW = std::min(panel.w - 2 * margin, 520 * s);
    const float cardH = std::min(panel.h * 0.45f, 220 * s);
    const ui::Rect card{panel.x + (panel.w - cardW) / 2, panel.y + panel.h * 0.56f - cardH / 2, cardW, cardH};
    dl->AddRectFilled(topLeft(card, h), bottomRight(card, h), IM_COL32(40, 60, 110, 255), 10 * s);
    dl->AddRect(topLeft(card, h), bottomRight(card, h), IM_COL32(110, 140, 210, 255), 10 * s, 0, 2 * s);
    const ui::Rect inner = sub(card, 0.06f, 0.08f, 0.88f, 0.84f);
    drawText(dl, a.title, sub(inner, 0, 0.55f, 1, 0.45f), h, px(26), white, "center");
    drawText(dl, a.body, sub(inner, 0, 0, 1, 0.55f), h, px(13), dim, "center");

    if (!a.status.empty()) {
      const ui::Rect action = rectOf(a.action);
      const ui::Rect status{panel.x, action.y + action.h + 8 * s, panel.w, labelPx * 1.5f};
      drawText(dl, a.status, status, h, labelPx, accent, "center");
    }
    if (!a.callToAction.empty() && a.action.z > 0) button(rectOf(a.action), a.callToAction);
    if (a.closeable && a.close.z > 0) {
      const ui::Rect c = rectOf(a.close);
      const ImVec2 c0 = topLeft(c, h);
      const ImVec2 c1 = bottomRight(c, h);
      dl->AddRectFilled(c0, c1, IM_COL32(60, 64, 78, 255), 4 * s);
      dl->AddRect(c0, c1, white, 4 * s, 0, std::max(1.0f, 1.5f * s));
      const float inset = c.w * 0.28f;
      const float thick = std::max(2.0f, 2.5f * s);
      dl->AddLine({c0.x + inset, c0.y + inset}, {c1.x - inset, c1.y - inset}, white, thick);
      dl->AddLine({c1.x - inset, c0.y + inset}, {c0.x + inset, c1.y - inset}, white, thick);
    }
  }
}

void UIRenderer::drawText(ImDrawList* dl, const std::string& text, const ui::Rect& r, float h, float pixels,
                          unsigned color, const std::string& alignment) {
  ui::TextAlign align;
  if (!ui::parseAlignment(alignment, align) && warned_.insert(alignment).second)
    engine::Log::Warning("text alignment \"" + alignment +
                         "\" is not known; centring (use left, center, right or UpperLeft..LowerRight)");
  const TextMetrics::Layout placed = metrics_->place(text, r, h, pixels, alignment);
  ImFont* font = metrics_->fontFor(pixels);
  const char* base = text.data();
  for (const TextMetrics::Line& l : placed.lines) {
    if (l.end == l.begin) continue;
    // A soft shadow keeps white text readable over a bright sky or road.
    if (((color >> IM_COL32_A_SHIFT) & 0xFF) > 200 && pixels >= 18)
      dl->AddText(font, pixels, ImVec2(std::round(l.x) + pixels * 0.05f, std::round(l.y) + pixels * 0.06f),
                  IM_COL32(0, 0, 0, 110), base + l.begin, base + l.end);
    dl->AddText(font, pixels, ImVec2(std::round(l.x), std::round(l.y)), color, base + l.begin, base + l.end);
  }
}

}  // namespace frontend
