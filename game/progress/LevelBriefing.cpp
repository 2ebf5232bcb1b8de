#include "game/progress/LevelBriefing.h"

#include "engine/Registry.h"

namespace game {

void LevelBriefing::OnEnable() {
  if (target && !text.empty()) target->text = text;
}

void LevelBriefing::describe(engine::Kind<LevelBriefing>& k) {
  k.field("target", &LevelBriefing::target).field("text", &LevelBriefing::text);
}

}  // namespace game
