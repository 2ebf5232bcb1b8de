#pragma once
// The 3-2-1-GO before a race: the driving controls appear when it is over.
#include <string>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/Routine.h"
#include "engine/UI.h"

namespace game {

class StartingTime : public engine::Component {
 public:
  std::string countdown;
  bool showcountdown = false;
  engine::Ref<engine::Text> text;
  engine::ObjectRef controlsActive;
  // Optional: the opponents' group. Their cars stand on the grid (agents stopped) until the
  // controls appear, so that nobody starts before the player may.
  engine::ObjectRef racers;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  engine::Routine getReady();
  void TextUpdate();
  static void describe(engine::Kind<StartingTime>& k);

 private:
  bool holding_ = false;
};

}  // namespace game
