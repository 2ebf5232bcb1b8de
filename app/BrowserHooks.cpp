#include "app/BrowserHooks.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Scenario.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/UILayout.h"
#include "engine/World.h"
#include "kit/VehicleController.h"

namespace {
engine::World* g_world = nullptr;
}

namespace app {
void attachBrowserHooks(engine::World& world) { g_world = &world; }
}  // namespace app

// What the browser test reads of the running game: the scene, where the driven bus is, and
// where a control sits on the screen (in the screen's own 0..1 units, from the top left), so
// that a test can tap it wherever the layout put it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* busgame_probe(const char* what) {
  static std::string out;
  nlohmann::json j;
  if (g_world) {
    engine::World& w = *g_world;
    j["scene"] = w.sceneName();
    const std::string q = what ? what : "";
    if (q.rfind("rect:", 0) == 0) {
      const std::string path = q.substr(5);
      for (const auto& e : engine::ui::layout(w, w.screenSize)) {
        if (e.object == w.findPath(path)) {
          j["rect"] = {e.rect.x / w.screenSize.x, 1 - (e.rect.y + e.rect.h) / w.screenSize.y, e.rect.w / w.screenSize.x,
                       e.rect.h / w.screenSize.y};
          break;
        }
      }
    }
    if (engine::SceneObject* bus = w.findWithTag("Player")) {
      const engine::Vec3 p = bus->transform().position();
      j["bus"] = {p.x, p.y, p.z};
      if (auto* v = bus->GetComponent<kit::VehicleController>()) j["steer"] = v->steerInput;
    }
    const engine::Vec3 a = w.input().acceleration;
    j["tilt"] = {a.x, a.y, a.z};
  }
  out = j.dump();
  return out.c_str();
}

// A named operation, as a scenario's "call" step names it ("*:GameplayScript.ShowGameComplete"):
// lets the browser test reach the end of a level without driving all of it.
extern "C" EMSCRIPTEN_KEEPALIVE int busgame_call(const char* target) {
  if (!g_world || !target) return 0;
  const std::string t = target;
  const auto dot = t.rfind('.');
  if (dot == std::string::npos) return 0;
  try {
    app::ScenarioRunner runner(*g_world, std::cout);
    engine::Component* c = runner.component(t.substr(0, dot));
    return c && engine::Registry::call(*c, t.substr(dot + 1), engine::OpArg{}) ? 1 : 0;
  } catch (const std::exception& e) {
    std::cerr << "busgame_call " << t << ": " << e.what() << "\n";
    return 0;
  }
}

extern "C" EMSCRIPTEN_KEEPALIVE int busgame_store_int(const char* key) {
  return g_world && key ? g_world->store().GetInt(key, 0) : 0;
}

// Straight into a scene, as --scene does: lets the browser test start a level again after a
// reload without tapping through the menus each time.
extern "C" EMSCRIPTEN_KEEPALIVE int busgame_load_scene(const char* name) {
  return g_world && name && g_world->LoadScene(std::string(name)) ? 1 : 0;
}

// The page is being hidden or left: what the game has not committed yet is committed now
// (a phone may close a hidden page without another frame).
extern "C" EMSCRIPTEN_KEEPALIVE void busgame_save() {
  if (g_world && g_world->store().dirty()) g_world->store().Commit();
}
#else
namespace app {
void attachBrowserHooks(engine::World&) {}
}  // namespace app
#endif
