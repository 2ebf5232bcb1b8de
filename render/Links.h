#pragma once
// Opening the game's links on a desktop. A link comes from game data, so it is never handed
// to a shell: it must be a web or store link made only of URL characters, and it is passed
// as a single argument to the desktop's opener (SDL_OpenURL runs xdg-open without a shell).
#include <string>

namespace frontend {

// The web address to open for `url`: http(s) as it is, store links ("market://details?id=x",
// "itms-apps://...") as their https pages; empty when the link is refused.
std::string desktopLink(const std::string& url);

// Opens a link with the desktop's browser; false (with a warning line) when it was refused
// or could not be opened.
bool openLink(const std::string& url);

}  // namespace frontend
