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

void drawGuideArrow(ImDrawList* dl, const engine::World& world, const engine::GuideArrow& arrow,
                    const engine::ui::Rect& rect, float screenWidth, float screenHeight, float scale,
                    const DrawText& text);

}  // namespace frontend
