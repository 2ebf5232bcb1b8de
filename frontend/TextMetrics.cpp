#include "frontend/TextMetrics.h"

#include <imgui.h>

#ifndef __EMSCRIPTEN__
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>

#include "engine/Files.h"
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
// Latin-1, and the few signs the game's texts use: dashes and quotes, arrows, stars, ticks.
constexpr ImWchar kGlyphs[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x2190, 0x2199, 0x2605, 0x2606, 0x2713, 0x2714, 0};

// DejaVu Sans Bold is about 700 KB; the largest faces with every script are a few tens of MB.
constexpr std::uint64_t kMaxFontBytes = 64ull << 20;

std::uint32_t u16(const std::string& d, std::uint64_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) << 8) | static_cast<unsigned char>(d[at + 1]);
}
std::uint32_t u32(const std::string& d, std::uint64_t at) { return (u16(d, at) << 16) | u16(d, at + 2); }

// Dear ImGui hands the file to stb_truetype, which trusts every offset in it: a truncated or
// damaged face reads past its end or fails an assertion. So the parts stb reads to open a
// face are checked here first (the table directory, the tables it needs, the character map's
// records and the glyph index); "" when they hold, otherwise what is wrong.
std::string TrueTypeProblem(const std::string& d) {
  const std::uint64_t size = d.size();
  if (size < 12) return "is too short to be a font";
  const std::uint32_t version = u32(d, 0);
  if (version == 0x74746366)  // "ttcf"
    return "is a font collection; name a single TrueType (.ttf) face";
  if (version != 0x00010000 && version != 0x74727565)  // "true"
    return "is not a TrueType font with glyph outlines";
  const std::uint32_t tables = u16(d, 4);
  if (12 + 16ull * tables > size) return "ends inside its table directory (truncated?)";
  struct Table {
    std::uint64_t offset = 0, length = 0;
    bool found = false;
  };
  const char* const kNeeded[] = {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf"};
  Table t[7];
  for (std::uint32_t i = 0; i < tables; ++i) {
    const std::uint64_t rec = 12 + 16ull * i;
    const std::uint64_t offset = u32(d, rec + 8);
    const std::uint64_t length = u32(d, rec + 12);
    const std::string tag = d.substr(rec, 4);
    if (offset + length > size)
      return "table '" + tag + "' runs past the end of the file (" + std::to_string(size) + " bytes; truncated?)";
    for (int k = 0; k < 7; ++k)
      if (tag == kNeeded[k]) t[k] = {offset, length, true};
  }
  for (int k = 0; k < 7; ++k)
    if (!t[k].found) return std::string("has no '") + kNeeded[k] + "' table";
  const Table &cmap = t[0], &head = t[1], &hhea = t[2], &hmtx = t[3], &maxp = t[4], &loca = t[5], &glyf = t[6];
  if (head.length < 54 || hhea.length < 36 || maxp.length < 6 || cmap.length < 4)
    return "has a 'head', 'hhea', 'maxp' or 'cmap' table too short for its fields";
  const std::uint32_t glyphs = u16(d, maxp.offset + 4);
  const std::uint32_t longMetrics = u16(d, hhea.offset + 34);
  if (glyphs == 0 || longMetrics == 0 || longMetrics > glyphs) return "has no glyphs or no metrics for them";
  if (hmtx.length < 4ull * longMetrics + 2ull * (glyphs - longMetrics)) return "has a 'hmtx' table too short";
  const std::uint32_t locaFormat = u16(d, head.offset + 50);
  if (locaFormat > 1) return "has an unknown glyph index format";
  const std::uint64_t entry = locaFormat ? 4 : 2;
  if (loca.length < entry * (glyphs + 1ull)) return "has a glyph index ('loca') too short for its glyphs";
  std::uint64_t previous = 0;
  for (std::uint64_t g = 0; g <= glyphs; ++g) {
    const std::uint64_t at = loca.offset + entry * g;
    const std::uint64_t off = locaFormat ? u32(d, at) : 2ull * u16(d, at);
    if (off < previous || off > glyf.length) return "has a glyph index ('loca') pointing outside its glyphs";
    previous = off;
  }
  // stb takes the first Unicode map it finds, as ImGui then asks it to.
  const std::uint32_t maps = u16(d, cmap.offset + 2);
  if (4 + 8ull * maps > cmap.length) return "has a character map ('cmap') too short for its records";
  for (std::uint32_t i = 0; i < maps; ++i) {
    const std::uint64_t rec = cmap.offset + 4 + 8ull * i;
    const std::uint32_t platform = u16(d, rec);
    const std::uint32_t encoding = u16(d, rec + 2);
    if (!(platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))) continue;
    const std::uint64_t sub = u32(d, rec + 4);
    if (sub + 8 > cmap.length) return "has a Unicode character map outside its 'cmap' table";
    return "";
  }
  return "has no Unicode character map";
}

// stb's rasteriser walks glyph outlines that no check above reads: the face is tried once in
// a child process, so that what a damaged outline does (a crash, a loop) cannot take the game
// down. "" when the child built the atlas.
std::string TrialProblem(const std::string& data) {
#ifdef __EMSCRIPTEN__
  (void)data;
  return "";
#else
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return "";  // cannot try; the checks above have held
  if (pid == 0) {
    ImFontAtlas atlas;
    ImFontConfig cfg;
    cfg.FontDataOwnedByAtlas = false;
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    atlas.AddFontFromMemoryTTF(const_cast<char*>(data.data()), static_cast<int>(data.size()), kSizes[0], &cfg, kGlyphs);
    unsigned char* pixels = nullptr;
    int w = 0;
    int h = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
    _exit(pixels != nullptr && w > 0 ? 0 : 1);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return "took too long to draw its glyphs";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  return "could not be drawn (its glyph outlines are damaged)";
#endif
}

}  // namespace

std::string TextMetrics::defaultFile() {
  if (const char* env = std::getenv("BUSGAME_FONT"); env && *env) return env;
  return BUSGAME_FONT_FILE;
}

namespace {
// The default face's atlas, started on a worker while the game sets up and loads its first
// scene, for the window's first TextMetrics to take. Joined at exit if nobody took it.
struct EarlyBuild {
  std::string file;
  std::thread worker;
  std::unique_ptr<TextMetrics> made;
  ~EarlyBuild() {
    if (worker.joinable()) worker.join();
  }
};
EarlyBuild& earlyBuild() {
  static EarlyBuild e;
  return e;
}
}  // namespace

void TextMetrics::buildDefaultEarly() {
#ifndef __EMSCRIPTEN__
  EarlyBuild& e = earlyBuild();
  if (e.worker.joinable() || e.made) return;
  e.file = defaultFile();
  e.worker = std::thread([&e] {
    std::unique_ptr<TextMetrics> m(new TextMetrics(Unbuilt{}, e.file));
    m->build();
    e.made = std::move(m);
  });
#endif
}

bool TextMetrics::takeEarly() {
  EarlyBuild& e = earlyBuild();
  if (!e.worker.joinable() || e.file != file_) return false;
  e.worker.join();  // what it made is ours after the join
  const std::unique_ptr<TextMetrics> m = std::move(e.made);
  if (!m) return false;
  atlas_ = std::move(m->atlas_);
  fonts_ = std::move(m->fonts_);
  trueType_ = m->trueType_;
  fontData_ = std::move(m->fontData_);
  problem_ = std::move(m->problem_);
  return true;
}

TextMetrics::TextMetrics(const std::string& fontFile) : file_(fontFile.empty() ? defaultFile() : fontFile) {
  if (!takeEarly()) build();
  if (!trueType_) engine::Log::Warning("font " + file_ + " " + problem_ + "; using the pixel font");
}

TextMetrics::TextMetrics(Unbuilt, std::string file) : file_(std::move(file)) {}

void TextMetrics::build() {
  atlas_ = std::make_unique<ImFontAtlas>();
  fontData_ = std::make_unique<std::string>();
  std::string& data = *fontData_;
  std::string problem;
  if (!engine::readRegularFile(file_, kMaxFontBytes, data, problem)) {
    problem += " (install fonts-dejavu-core or set BUSGAME_FONT)";
  } else {
    problem = TrueTypeProblem(data);
    if (problem.empty()) problem = TrialProblem(data);
  }
  if (problem.empty()) {
    for (float size : kSizes) {
      ImFontConfig cfg;
      cfg.FontDataOwnedByAtlas = false;  // one copy for every size, kept by us
      // Large glyphs are sharp without oversampling, and they fill most of the atlas.
      cfg.OversampleH = size < 48 ? 2 : 1;
      cfg.OversampleV = 1;
      cfg.PixelSnapH = false;
      if (ImFont* f = atlas_->AddFontFromMemoryTTF(data.data(), static_cast<int>(data.size()), size, &cfg, kGlyphs))
        fonts_.push_back(f);
    }
  }
  trueType_ = !fonts_.empty();
  problem_ = problem;
  if (!trueType_) {
    data.clear();
    for (float size : {13.0f, 26.0f, 39.0f, 52.0f, 78.0f}) {
      ImFontConfig cfg;
      cfg.SizePixels = size;
      fonts_.push_back(atlas_->AddFontDefault(&cfg));
    }
  }
  // Rasterise now: measuring needs the glyph advances, drawing needs the texture. The
  // glyphs are coverage only, kept one byte a pixel, and the atlas only as tall as they need:
  // every byte of it is uploaded to the card at start.
  atlas_->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  unsigned char* pixels = nullptr;
  int w = 0;
  int h = 0;
  atlas_->GetTexDataAsAlpha8(&pixels, &w, &h);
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
