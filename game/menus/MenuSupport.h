#pragma once
// What the menu screens share: the control the player just pressed, the timed loading bar
// and the store links.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/UI.h"

namespace engine {
class World;
}

namespace game::menus {

// The control the UI reports as selected: the button the last press landed on. A press on a
// button's label or overlay selects the button itself, as a UI event system does. Null when
// nothing has been pressed in this scene.
engine::SceneObject* pressedControl(const engine::World& world);

// The loading bar of a loading panel: the image on its child 1.
engine::Image& loadingBar(engine::SceneObject& loading);

// The loading bar of a menu: 0.01 more every 0.01 s of game time until it is full, then
// `whenFull`. The bar is looked up at each step, so a scene edit cannot leave it dangling.
engine::Routine fillLoadingBar(engine::ObjectRef loading, std::function<void()> whenFull);

// "%XX" for every byte outside the unreserved URL characters.
std::string percentEncode(const std::string& text);
// The store page listing the publisher's apps, or empty (with a warning) when the store
// host of the configuration is not a plain host name.
std::string moreAppsLink(const std::string& storeHost, const std::string& publisher);

}  // namespace game::menus
