#pragma once
#include <string>

#include "game/progress/GameplayScript.h"
#include "tests/RealScenesFixture.h"

// The real GamePlay scene with a fresh in-memory store.
class GamePlayFixture : public RealScenesFixture {
 protected:
  void load(const std::string& scene = "GamePlay") { RealScenesFixture::load(scene); }
  game::GameplayScript& controller() { return *world.findObjectOfType<game::GameplayScript>(); }
};
