#pragma once
// The guide arrow: a solid arrow floating over the player's bus that points at the next
// objective, drawn over the 3D view; the GuideArrow object's rectangle holds its caption
// ("Checkpoint  120 m").
#include <functional>
#include <string>

#include "engine/UILayout.h"

struct ImDrawList;

namespace engine {
class World;
class GuideArrow;
}  // namespace engine

namespace frontend {

using DrawText =
    std::function<void(const std::string& text, const engine::ui::Rect& rect, float pixels, unsigned color)>;

// The U-turn sign's size in pixels about the point it is drawn at (x either way, up, down).
struct TurnRoundExtent {
  float half, up, down;
};
TurnRoundExtent turnRoundExtent(float scale);

// Where the U-turn sign goes (pixels from the top-left): at `at` (over the bus), or, where it
// would touch a shown object of `arrow.keepClear`, just below the lowest such object.
engine::Vec2 turnRoundPlace(const engine::World& world, const engine::GuideArrow& arrow, engine::Vec2 at,
                            float screenWidth, float screenHeight, float scale);

void drawGuideArrow(ImDrawList* dl, const engine::World& world, const engine::GuideArrow& arrow,
                    const engine::ui::Rect& rect, float screenWidth, float screenHeight, float scale,
                    const DrawText& text);

}  // namespace frontend
