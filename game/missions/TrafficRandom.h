#pragma once
// The dice of the traffic and the races. One sequence for the whole run, from a fixed seed
// (or BUSGAME_SEED), so that a level plays out the same way every time it is replayed by a
// test or the autopilot.
namespace game {

// A whole number from `minInclusive` up to but not including `maxExclusive`; the lower
// bound when the range is empty.
int randomRange(int minInclusive, int maxExclusive);
void seedRandom(unsigned seed);

}  // namespace game
