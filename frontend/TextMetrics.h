#pragma once
// The game's typeface and where a UI text's lines land. The drawing code and the layout
// checks use the same measurements, so a label that the checks pass is the label drawn.
//
// The face is DejaVu Sans Bold from Debian's fonts-dejavu-core, rasterised at a few sizes
// into one atlas on the CPU (no OpenGL needed); other sizes scale the nearest larger one.
// Without the file, or with a file that is not a sound TrueType face, the built-in pixel font
// stands in, with one warning.
#include <memory>
#include <string>
#include <vector>

#include "engine/UILayout.h"

struct ImFont;
struct ImFontAtlas;

namespace frontend {

class TextMetrics {
 public:
  // `fontFile` empty: the installed face (BUSGAME_FONT, else the build's default path).
  explicit TextMetrics(const std::string& fontFile = "");
  ~TextMetrics();
  TextMetrics(const TextMetrics&) = delete;
  TextMetrics& operator=(const TextMetrics&) = delete;

  // The atlas the GUI context draws with; UIRenderer uploads its texture.
  ImFontAtlas* atlas() const { return atlas_.get(); }
  ImFont* fontFor(float pixels) const;
  bool trueType() const { return trueType_; }
  const std::string& file() const { return file_; }

  struct Line {
    std::size_t begin = 0, end = 0;  // byte range in the text
    float x = 0, y = 0;              // top-left, screen pixels from the top
    float width = 0;
  };
  struct Layout {
    std::vector<Line> lines;
    float pixels = 0;
    float lineHeight = 0;
    // The inked box, bottom-left based like ui::Rect.
    engine::ui::Rect box;
    // A word wider than the rectangle, or more lines than its height holds.
    bool overflows = false;
  };
  // Wraps at the rectangle's width and places the lines by `alignment`, as a UI text does.
  // `screenHeight` turns the bottom-left rectangle into top-left line positions.
  Layout place(const std::string& text, const engine::ui::Rect& r, float screenHeight, float pixels,
               const std::string& alignment) const;

  // The default face's path.
  static std::string defaultFile();
  // Starts building the default face on a worker thread, for the next TextMetrics of that
  // face to take instead of building it then: a window's start then waits for no font.
  // Call before any GUI context exists, and with no other ImGui work going on meanwhile
  // (Dear ImGui counts its allocations into the current context).
  static void buildDefaultEarly();

 private:
  struct Unbuilt {};
  TextMetrics(Unbuilt, std::string file);
  void build();      // reads, checks and rasterises file_
  bool takeEarly();  // the early build of file_, if there is one

  std::unique_ptr<ImFontAtlas> atlas_;
  std::vector<ImFont*> fonts_;
  bool trueType_ = false;
  std::string file_;
  std::unique_ptr<std::string> fontData_;  // the face's bytes, which the atlas reads and does not own
  std::string problem_;                    // why the pixel font stands in, when it does
};

}  // namespace frontend
