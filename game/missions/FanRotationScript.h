#pragma once
// A spinning fan on a stunt track: a quarter turn every 3 s of game time about its own
// right axis. After it hits the player's bus it stops counting as a hurdle for 3 s.
#include <string>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class FanRotationScript : public engine::Component {
 public:
  void Awake() override;
  void Update() override;
  void OnCollisionEnter(engine::Collision& collision) override;
  static void describe(engine::Kind<FanRotationScript>& k);

 private:
  void ActiveHurdlesTag();
  // The tag the scene gave the fan, which it takes back after its 3 s.
  std::string authoredTag_;
};

}  // namespace game
