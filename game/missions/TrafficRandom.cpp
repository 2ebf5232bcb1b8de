/*
 * Draws random whole numbers from one shared Mersenne Twister, created at first use and seeded
 * from BUSGAME_SEED, or with 17 when that is unset or empty.
 */
#include "game/missions/TrafficRandom.h"

#include <cstdlib>
#include <random>
#include <string>

namespace game {

namespace {
std::mt19937& engine() {
  static std::mt19937 rng = [] {
    const char* s = std::getenv("BUSGAME_SEED");
    return std::mt19937(s && *s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 17u);
  }();
  return rng;
}
}  // namespace

int randomRange(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The distribution includes both ends, hence the minus one.
  return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(engine());
}

void seedRandom(unsigned seed) { engine().seed(seed); }

}  // namespace game
