#pragma once
#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class SoundManager : public engine::Component {
 public:
  // The surviving instance; a Ref so that a torn-down world leaves no dangling slot.
  static engine::Ref<SoundManager> _instance;
  void OnDestroy() override;
  static void describe(engine::Kind<SoundManager>& k);
};

}  // namespace game
