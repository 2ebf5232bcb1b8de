#pragma once
// SDL keys to the engine's plain key names.
#include <string>

namespace frontend {

// The engine's name for an SDL keycode ("Escape", "UpArrow", "W", "Space", "Alpha1", "F1"),
// or empty for keys the game never reads. The device's back key is "Escape" too.
std::string engineKeyName(int sdlKeycode);

}  // namespace frontend
