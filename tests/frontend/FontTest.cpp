// Whatever file BUSGAME_FONT names, the game starts: a face that is not a sound TrueType font
// gets one warning naming the file and the built-in font, never an assertion or a crash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/Log.h"
#include "frontend/TextMetrics.h"

namespace {
namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Put32(std::string& d, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
}

// The table record of `tag` in the directory, or npos.
std::size_t TableRecord(const std::string& d, const char* tag) {
  const std::size_t n = (static_cast<unsigned char>(d[4]) << 8) | static_cast<unsigned char>(d[5]);
  for (std::size_t i = 0; i < n; ++i)
    if (d.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
  return std::string::npos;
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    face_ = frontend::TextMetrics::defaultFile();
    if (!fs::is_regular_file(face_)) GTEST_SKIP() << "no " << face_ << " here to damage";
    good_ = ReadBytes(face_);
    std::string tmpl = (fs::path(::testing::TempDir()) / "font-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    engine::Log::setQuiet(true);
  }
  void TearDown() override {
    engine::Log::setQuiet(false);
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  std::string face_;
  std::string good_;
  fs::path dir_;
};

TEST_F(FontTest, AFaceThatIsNotASoundTrueTypeFontFallsBackToTheBuiltInFont) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&, const std::string& good)> make;
  };
  const Case cases[] = {
      {"truncated to half", [](const fs::path& p, const std::string& g) { WriteBytes(p, g.substr(0, g.size() / 2)); }},
      {"one byte short of its last table's end",
       [](const fs::path& p, const std::string& g) {
         std::size_t end = 0;
         const std::size_t n = (static_cast<unsigned char>(g[4]) << 8) | static_cast<unsigned char>(g[5]);
         for (std::size_t i = 0; i < n; ++i) {
           std::uint32_t off = 0, len = 0;
           for (int b = 0; b < 4; ++b) {
             off = (off << 8) | static_cast<unsigned char>(g[12 + 16 * i + 8 + b]);
             len = (len << 8) | static_cast<unsigned char>(g[12 + 16 * i + 12 + b]);
           }
           end = std::max<std::size_t>(end, off + len);
         }
         WriteBytes(p, g.substr(0, end - 1));
       }},
      {"cut inside its table directory",
       [](const fs::path& p, const std::string& g) { WriteBytes(p, g.substr(0, 40)); }},
      {"only the version", [](const fs::path& p, const std::string& g) { WriteBytes(p, g.substr(0, 4)); }},
      {"empty", [](const fs::path& p, const std::string&) { WriteBytes(p, ""); }},
      {"a PNG by another name",
       [](const fs::path& p, const std::string&) { WriteBytes(p, "\x89PNG\r\n\x1a\n" + std::string(200, 'x')); }},
      {"a collection header", [](const fs::path& p, const std::string& g) { WriteBytes(p, "ttcf" + g.substr(4)); }},
      {"a glyph index past its glyphs",
       [](const fs::path& p, std::string g) {
         const std::size_t loca = TableRecord(g, "loca");
         Put32(g, loca + 12, 0x10000000);  // its length
         WriteBytes(p, g);
       }},
      {"no character map",
       [](const fs::path& p, std::string g) {
         g.replace(TableRecord(g, "cmap"), 4, "xxxx");
         WriteBytes(p, g);
       }},
      {"a folder", [](const fs::path& p, const std::string&) { fs::create_directory(p); }},
      {"a pipe", [](const fs::path& p, const std::string&) { mkfifo(p.c_str(), 0600); }},
      {"missing", [](const fs::path&, const std::string&) {}},
  };
  alarm(60);  // a FIFO read as a file would wait for ever
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir_ / ("face" + std::to_string(n++) + ".ttf");
    c.make(file, good_);
    const std::size_t mark = engine::Log::written();
    const frontend::TextMetrics metrics(file.string());
    EXPECT_FALSE(metrics.trueType());
    std::string warned;
    for (const auto& l : engine::Log::since(mark))
      if (l.level == engine::LogLevel::Warning) warned += l.text + "\n";
    EXPECT_NE(warned.find("font " + file.string() + " "), std::string::npos) << warned;
    EXPECT_NE(warned.find("using the pixel font"), std::string::npos) << warned;
    // The stand-in measures and places text.
    const auto layout = metrics.place("Level 3", {0, 0, 200, 40}, 720, 24, "center");
    EXPECT_EQ(layout.lines.size(), 1u);
    EXPECT_GT(layout.lines[0].width, 0.0f);
  }
  alarm(0);
}

TEST_F(FontTest, DamagedGlyphOutlinesNeverTakeTheGameDown) {
  // Junk over the outlines of a sound directory: the face either draws or falls back.
  const std::size_t glyf = TableRecord(good_, "glyf");
  ASSERT_NE(glyf, std::string::npos);
  auto at = [&](std::size_t i) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(good_[i])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(good_[i + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(good_[i + 2])) << 8) |
           static_cast<unsigned char>(good_[i + 3]);
  };
  const std::size_t from = at(glyf + 8);
  const std::size_t length = at(glyf + 12);
  for (unsigned seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    std::string bad = good_;
    std::uint32_t x = 2463534242u * seed;
    for (std::size_t i = from; i < from + length; i += 7) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      bad[i] = static_cast<char>(x & 0xff);
    }
    const fs::path file = dir_ / ("junk" + std::to_string(seed) + ".ttf");
    WriteBytes(file, bad);
    const frontend::TextMetrics metrics(file.string());
    EXPECT_FALSE(metrics.fontFor(24) == nullptr);
  }
}

// The atlas built on a worker at start is the one a direct build makes, and a face that fails
// there still warns, when it is taken, and falls back.
TEST_F(FontTest, AFaceBuiltEarlyMeasuresAsOneBuiltThenAndFailsTheSameWay) {
  frontend::TextMetrics::buildDefaultEarly();
  const frontend::TextMetrics early(face_);
  const frontend::TextMetrics direct(face_);  // the early build is taken once
  ASSERT_TRUE(early.trueType());
  for (const char* text : {"Level 3", "Drive through every checkpoint to the finish."}) {
    const auto a = early.place(text, {0, 0, 300, 80}, 720, 30, "center");
    const auto b = direct.place(text, {0, 0, 300, 80}, 720, 30, "center");
    ASSERT_EQ(a.lines.size(), b.lines.size()) << text;
    for (std::size_t i = 0; i < a.lines.size(); ++i) EXPECT_EQ(a.lines[i].width, b.lines[i].width) << text;
  }

  const fs::path junk = dir_ / "junk.ttf";
  WriteBytes(junk, "not a font");
  ASSERT_EQ(setenv("BUSGAME_FONT", junk.c_str(), 1), 0);
  frontend::TextMetrics::buildDefaultEarly();
  const std::size_t mark = engine::Log::written();
  const frontend::TextMetrics fallback(junk.string());
  unsetenv("BUSGAME_FONT");
  EXPECT_FALSE(fallback.trueType());
  std::string warned;
  for (const auto& l : engine::Log::since(mark))
    if (l.level == engine::LogLevel::Warning) warned += l.text + "\n";
  EXPECT_NE(warned.find("font " + junk.string() + " "), std::string::npos) << warned;
}

TEST_F(FontTest, TheGameFaceIsUsedAsItIs) {
  const frontend::TextMetrics metrics(face_);
  EXPECT_TRUE(metrics.trueType());
}

}  // namespace
