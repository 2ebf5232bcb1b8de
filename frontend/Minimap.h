#pragma once
// The HUD's minimap: the town's streets around the player, the player's bus, the next
// objective and the way to it along the streets, in the Minimap object's rectangle.
#include "engine/UILayout.h"

struct ImDrawList;

namespace engine {
class World;
class Minimap;
}  // namespace engine

namespace frontend {

// `rect` is the element's rectangle (origin bottom-left), `screenHeight` the target's height
// in pixels and `scale` pixels per canvas unit.
void drawMinimap(ImDrawList* dl, const engine::World& world, const engine::Minimap& map, const engine::ui::Rect& rect,
                 float screenHeight, float scale);

}  // namespace frontend
