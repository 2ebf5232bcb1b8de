#pragma once
// What the objective dialog says for the level it sits on: a level group carries its own
// briefing, written into the dialog's text when the group is switched on, so that a passenger
// level does not tell the player to drive through checkpoints.
//
// LevelBriefing  target  the dialog's Text ("Canvas/HUD/ObjectiveDialog/Objective:Text")
//                text    what it says
#include <string>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace game {

class LevelBriefing : public engine::Component {
 public:
  engine::Ref<engine::Text> target;
  std::string text;

  void OnEnable() override;
  static void describe(engine::Kind<LevelBriefing>& k);
};

}  // namespace game
