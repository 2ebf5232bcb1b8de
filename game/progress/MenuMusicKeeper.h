#pragma once
#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class MenuMusicKeeper : public engine::Component {
 public:
  // The surviving instance; a Ref so that a torn-down world leaves no dangling slot.
  static engine::Ref<MenuMusicKeeper> instance;
  void OnDestroy() override;
  static void describe(engine::Kind<MenuMusicKeeper>& k);
};

}  // namespace game
