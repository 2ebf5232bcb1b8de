#pragma once
// What the browser build's page and test reach of the running game: the exported functions
// the page's script calls (the scene, a control's place on the screen, a named operation, a
// stored value, saving before the page goes away). Nothing here on the desktop.
namespace engine {
class World;
}

namespace app {

// The world the exported functions act on; it lives as long as the page.
void attachBrowserHooks(engine::World& world);

}  // namespace app
