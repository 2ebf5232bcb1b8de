#pragma once
#include "engine/Component.h"
#include "engine/Registry.h"

namespace game {

class MenuMusicKeeper : public engine::Component {
 public:
  static MenuMusicKeeper* instance;
  void OnDestroy() override;
  static void describe(engine::Kind<MenuMusicKeeper>& k);
};

}  // namespace game
