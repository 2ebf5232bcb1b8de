#pragma once
// The ad network's screen ads as the player's hands meet them: an ad on screen is on top of
// the whole game, so it sees a press or the back key before anything of the game does.
#include <set>
#include <string>

#include "engine/Math.h"

namespace engine {
class World;
}

namespace frontend {

// Hands a press (origin top-left) to the world's ads; true when an ad took it. A full-screen
// ad takes every press.
bool adTakesPress(engine::World& world, engine::Vec2 topLeft, engine::Vec2 screen);

// Whether an ad is drawn over that point, so nothing of the game beneath lights up under it.
bool adCovers(const engine::World& world, engine::Vec2 topLeft, engine::Vec2 screen);

// The back key (Escape) closes a full-screen ad, as on a phone. The press that closed it is
// the ad's, and so is its release: the game never learns of either.
class AdBackKey {
 public:
  // True when the key went to an ad and must not reach the game.
  bool key(engine::World& world, const std::string& name, bool down);

 private:
  std::set<std::string> taken_;
};

}  // namespace frontend
