#pragma once
#include <string>

namespace game {

// The store page of this app, built from the configured package identifier.
struct GameConstant {
  static std::string rateUsLink;
  static void init();
};

}  // namespace game
