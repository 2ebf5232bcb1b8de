#include <cstdio>
#include <iostream>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <nlohmann/json.hpp>

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/UILayout.h"
#endif

#include "app/Autopilot.h"
#include "app/Links.h"
#include "app/Options.h"
#include "app/Scenario.h"
#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "frontend/Frontend.h"
#include "sdk/AdNetwork.h"

namespace {

#ifdef __EMSCRIPTEN__
engine::World* g_world = nullptr;
#endif

// Headless play: the game runs frame by frame at 60 Hz without a screen.
int runHeadless(engine::World& world, const app::Options& opts) {
  const int frames = opts.frames > 0 ? opts.frames : 600;
  for (int i = 0; i < frames && !world.quitRequested(); ++i) world.frame(1.0 / 60.0);
  world.appQuit();
  return 0;
}

}  // namespace

#ifdef __EMSCRIPTEN__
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
    }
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
#endif

int main(int argc, char** argv) {
  app::Options opts;
  std::string error;
  if (!app::parseOptions(argc, argv, opts, error)) {
    std::fprintf(stderr, "busgame: %s\n%s", error.c_str(), app::usage().c_str());
    return 2;
  }
  if (opts.help) {
    std::printf("%s", app::usage().c_str());
    return 0;
  }
  engine::Log::setEcho(opts.verbose);
#ifdef __EMSCRIPTEN__
  // The browser keeps calling frames after main returns: the world lives as long as the page.
  engine::World& world = *new engine::World;
  g_world = &world;
#else
  engine::World world;
#endif
  if (!app::setUp(world, opts)) return 1;

  if (opts.autopilotMode > 0) {
    if (!opts.window) return app::runAutopilot(world, opts.autopilotMode, opts.autopilotLevel, std::cout);
    // In a window the autopilot rides along as a component; the front end runs the frames.
    app::registerAutopilotKind();
    world.store().SetInt("SelectedMode", opts.autopilotMode);
    world.store().SetInt("CurrentLevel" + std::to_string(opts.autopilotMode), opts.autopilotLevel);
    world.store().SetInt("Controls", 2);
    if (world.store().GetInt("SelectedBus", 0) < 1) world.store().SetInt("SelectedBus", 1);
    if (!world.LoadScene("GamePlay")) return 1;
    engine::SceneObject& host = world.createObject("Autopilot");
    world.DontDestroyOnLoad(host);
    host.AddComponent<app::Autopilot>().out = &std::cout;
    frontend::WindowOptions window;
    window.width = opts.width;
    window.height = opts.height;
    return frontend::runWindowed(world, window);
  }
  if (!opts.scenario.empty()) {
    app::ScenarioRunner runner(world, std::cout);
    runner.adShown = sdk::isShown;
    return runner.runFile(opts.scenario);
  }
  const bool requested = opts.scene.empty() ? world.LoadScene(0) : world.LoadScene(opts.scene);
  if (!requested) return 1;
  if (opts.headless && opts.screenshot.empty()) return runHeadless(world, opts);
  frontend::WindowOptions window;
  window.width = opts.width;
  window.height = opts.height;
  window.fullscreen = opts.fullscreen;
  window.screenshot = opts.screenshot;
  window.frames = opts.frames;
  app::installLinkOpener(world.platform());
  return frontend::runWindowed(world, window);
}
