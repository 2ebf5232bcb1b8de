#include "frontend/KeyNames.h"

#include <SDL_keycode.h>

namespace frontend {

std::string engineKeyName(int key) {
  if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>('A' + (key - SDLK_a)));
  if (key >= SDLK_0 && key <= SDLK_9) return "Alpha" + std::string(1, static_cast<char>('0' + (key - SDLK_0)));
  if (key >= SDLK_F1 && key <= SDLK_F12) return "F" + std::to_string(key - SDLK_F1 + 1);
  struct Named {
    int key;
    const char* name;
  };
  static const Named kNames[] = {
      {SDLK_ESCAPE, "Escape"},     {SDLK_AC_BACK, "Escape"},      {SDLK_UP, "UpArrow"},
      {SDLK_DOWN, "DownArrow"},    {SDLK_LEFT, "LeftArrow"},      {SDLK_RIGHT, "RightArrow"},
      {SDLK_SPACE, "Space"},       {SDLK_RETURN, "Return"},       {SDLK_KP_ENTER, "KeypadEnter"},
      {SDLK_TAB, "Tab"},           {SDLK_BACKSPACE, "Backspace"}, {SDLK_LSHIFT, "LeftShift"},
      {SDLK_RSHIFT, "RightShift"}, {SDLK_LCTRL, "LeftControl"},   {SDLK_RCTRL, "RightControl"},
      {SDLK_LALT, "LeftAlt"},      {SDLK_RALT, "RightAlt"},       {SDLK_PAUSE, "Pause"},
  };
  for (const auto& n : kNames)
    if (n.key == key) return n.name;
  return {};
}

}  // namespace frontend
