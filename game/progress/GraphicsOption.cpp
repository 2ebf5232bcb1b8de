#include "game/progress/GraphicsOption.h"

#include "engine/Registry.h"
#include "engine/RenderScale.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"

namespace game {

namespace rs = engine::renderscale;

void GraphicsOption::Start() { show(); }

void GraphicsOption::Cycle() {
  const int next = rs::nextChoice(rs::stored(store(), rs::kAuto));
  store().SetInt(rs::kKey, next);
  show();
}

void GraphicsOption::show() {
  if (label) label->text = "GRAPHICS: " + rs::label(rs::stored(store(), rs::kAuto));
}

void GraphicsOption::describe(engine::Kind<GraphicsOption>& k) {
  k.field("label", &GraphicsOption::label).op("Cycle", &GraphicsOption::Cycle);
}

}  // namespace game
