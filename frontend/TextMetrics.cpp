#include "frontend/TextMetrics.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/Log.h"

#ifndef BUSGAME_FONT_FILE
#define BUSGAME_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace frontend {

namespace ui = engine::ui;

namespace {
// Sizes rasterised into the atlas; a text is drawn from the nearest larger one, scaled down,
// which keeps glyphs sharp from a phone's small labels to the big titles of a 1080p screen.
constexpr float kSizes[] = {16, 24, 32, 48, 64, 96};
}  // namespace

std::string TextMetrics::defaultFile() {
  if (const char* env = std::getenv("BUSGAME_FONT"); env && *env) return env;
  return BUSGAME_FONT_FILE;
}

TextMetrics::TextMetrics(const std::string& fontFile) : atlas_(std::make_unique<ImFontAtlas>()) {
  file_ = fontFile.empty() ? defaultFile() : fontFile;
  std::error_code ec;
  if (std::filesystem::is_regular_file(file_, ec)) {
    for (float size : kSizes) {
      ImFontConfig cfg;
      cfg.OversampleH = 2;
      cfg.OversampleV = 1;
      cfg.PixelSnapH = false;
      if (ImFont* f = atlas_->AddFontFromFileTTF(file_.c_str(), size, &cfg, atlas_->GetGlyphRangesDefault()))
        fonts_.push_back(f);
    }
  }
  trueType_ = !fonts_.empty();
  if (!trueType_) {
    engine::Log::Warning("font " + file_ +
                         " cannot be read (install fonts-dejavu-core or set BUSGAME_FONT); using the pixel font");
    for (float size : {13.0f, 26.0f, 39.0f, 52.0f, 78.0f}) {
      ImFontConfig cfg;
      cfg.SizePixels = size;
      fonts_.push_back(atlas_->AddFontDefault(&cfg));
    }
  }
  // Rasterise now: measuring needs the glyph advances, drawing needs the texture.
  unsigned char* pixels = nullptr;
  int w = 0;
  int h = 0;
  atlas_->GetTexDataAsRGBA32(&pixels, &w, &h);
}

TextMetrics::~TextMetrics() = default;

ImFont* TextMetrics::fontFor(float pixels) const {
  for (ImFont* f : fonts_)
    if (f->FontSize >= pixels * 0.95f) return f;
  return fonts_.back();
}

TextMetrics::Layout TextMetrics::place(const std::string& text, const ui::Rect& r, float screenHeight, float pixels,
                                       const std::string& alignment) const {
  Layout out;
  out.pixels = pixels;
  out.lineHeight = pixels;
  ui::TextAlign align;
  ui::parseAlignment(alignment, align);
  ImFont* font = fontFor(pixels);
  const float scale = pixels / font->FontSize;
  const float wrapWidth = std::max(r.w, 1.0f);
  const char* base = text.data();
  const char* s = base;
  const char* end = s + text.size();
  while (s < end) {
    const char* nl = std::find(s, end, '\n');
    const char* p = s;
    while (p < nl) {
      const char* wrap = font->CalcWordWrapPositionA(scale, p, nl, wrapWidth);
      if (wrap == p) wrap = p + 1;
      const char* trimmed = wrap;
      while (trimmed > p && trimmed[-1] == ' ') --trimmed;
      Line l;
      l.begin = static_cast<std::size_t>(p - base);
      l.end = static_cast<std::size_t>(trimmed - base);
      out.lines.push_back(l);
      p = wrap;
      while (p < nl && *p == ' ') ++p;
    }
    if (nl == s) out.lines.push_back({static_cast<std::size_t>(s - base), static_cast<std::size_t>(s - base)});
    s = nl < end ? nl + 1 : end;
  }
  const float total = out.lineHeight * static_cast<float>(out.lines.size());
  float y = (screenHeight - (r.y + r.h)) + (r.h - total) * align.v;
  float minX = FLT_MAX;
  float maxX = -FLT_MAX;
  for (Line& l : out.lines) {
    l.width = font->CalcTextSizeA(pixels, FLT_MAX, 0, base + l.begin, base + l.end).x;
    l.x = r.x + (r.w - l.width) * align.h;
    l.y = y;
    y += out.lineHeight;
    if (l.end > l.begin) {
      minX = std::min(minX, l.x);
      maxX = std::max(maxX, l.x + l.width);
      if (l.width > r.w + 0.5f) out.overflows = true;
    }
  }
  if (total > r.h + 0.5f) out.overflows = true;
  if (minX <= maxX && !out.lines.empty()) {
    // Only lines that hold glyphs count: a trailing empty line inks nothing.
    float top = FLT_MAX;
    float bottom = -FLT_MAX;
    for (const Line& l : out.lines)
      if (l.end > l.begin) {
        top = std::min(top, l.y);
        bottom = std::max(bottom, l.y + out.lineHeight);
      }
    out.box = {minX, screenHeight - bottom, maxX - minX, bottom - top};
  }
  return out;
}

}  // namespace frontend
