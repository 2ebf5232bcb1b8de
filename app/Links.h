#pragma once
// Opening the game's links on a Linux desktop. A link comes from game data and configuration,
// so it never reaches a shell: only https links, and store links turned into their https
// pages, are handed to xdg-open as a single argument; anything else is refused.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Platform;
}

namespace app {

// The https address to open for `url`, or empty when the link is refused. "market://" links
// become pages of `storeHost` ("market://details?id=x" -> "https://host/store/apps/details?id=x").
std::string desktopAddress(const std::string& url, const std::string& storeHost);

// An Android package name: two or more dot-separated parts, each a letter and then letters,
// digits or underscores ("com.busstudio.citybus").
bool validPackageName(const std::string& id);

// Starts `argv` detached from the game, without a shell; false with the reason when the
// program could not be started.
using Launcher = std::function<bool(const std::vector<std::string>& argv, std::string& error)>;
bool launchDetached(const std::vector<std::string>& argv, std::string& error);

// Makes the platform's links open in the desktop's browser (windowed game only: headless,
// the platform just records and logs them). The store host comes from the configuration.
void installLinkOpener(engine::Platform& platform);
void installLinkOpener(engine::Platform& platform, Launcher launch);

}  // namespace app
