#pragma once

namespace game {
// Every component kind of the game, engine and kit included, registered once.
void registerAllKinds();
}  // namespace game
