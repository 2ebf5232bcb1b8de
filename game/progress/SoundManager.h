#pragma once
#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class SoundManager : public engine::Component {
 public:
  static SoundManager* _instance;
  void OnDestroy() override;
  static void describe(engine::Kind<SoundManager>& k);
};

}  // namespace game
