#include <cstdio>
#include <iostream>
#include <string>

#include "app/Autopilot.h"
#include "app/BrowserHooks.h"
#include "app/Options.h"
#include "app/Scenario.h"
#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "render/Frontend.h"
#include "sdk/AdNetwork.h"
#include "app/Links.h"

namespace {

// Headless play: the game runs frame by frame at 60 Hz without a screen.
int runHeadless(engine::World& world, const app::Options& opts) {
  const int frames = opts.frames > 0 ? opts.frames : 600;
  for (int i = 0; i < frames && !world.quitRequested(); ++i) world.frame(1.0 / 60.0);
  world.appQuit();
  return 0;
}

}  // namespace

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
  app::attachBrowserHooks(world);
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
