#include <cstdio>
#include <iostream>
#include <string>

#include "app/Autopilot.h"
#include "app/BrowserHooks.h"
#include "app/Links.h"
#include "app/Options.h"
#include "app/Scenario.h"
#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "frontend/Frontend.h"
#include "frontend/GlWindow.h"
#include "frontend/TextMetrics.h"
#include "sdk/AdNetwork.h"

namespace {

// In a window the autopilot's run ends like a headless one: a moment after its verdict (so
// that the result can be seen) the window closes and the exit status says whether it won.
class AutopilotExit : public engine::Component {
 public:
  const app::Autopilot* pilot = nullptr;
  double linger = 2;      // real seconds the result stays on screen
  int* status = nullptr;  // where the verdict goes: 0 won, 1 not
  void Update() override {
    if (pilot == nullptr || !pilot->result.finished) return;
    if (doneAt_ < 0) doneAt_ = time().realtimeSinceStartup;
    if (status) *status = pilot->result.won ? 0 : 1;
    if (time().realtimeSinceStartup - doneAt_ >= linger) world().platform().Quit();
  }
  static void describe(engine::Kind<AutopilotExit>&) {}

 private:
  double doneAt_ = -1;
};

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
  if (!app::checkEnvironment(error)) {
    std::fprintf(stderr, "busgame: %s\n", error.c_str());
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
  // A windowed start does four things at once: the GL driver loads and the font is rasterised
  // on workers, the game sets up and loads its first scene on a third, and this thread opens
  // the window and builds the renderer.
  const bool windowed =
      opts.autopilotMode > 0 ? opts.window : opts.scenario.empty() && !(opts.headless && opts.screenshot.empty());
  if (!windowed) {
    if (!app::setUp(world, opts)) return 1;
    if (opts.autopilotMode > 0) return app::runAutopilot(world, opts.autopilotMode, opts.autopilotLevel, std::cout);
    if (!opts.scenario.empty()) {
      app::ScenarioRunner runner(world, std::cout);
      runner.adShown = sdk::isShown;
      return runner.runFile(opts.scenario);
    }
    const bool requested = opts.scene.empty() ? world.LoadScene(0) : world.LoadScene(opts.scene);
    if (!requested) return 1;
    return runHeadless(world, opts);
  }
  frontend::GlWindow::preloadDriver();
  frontend::TextMetrics::buildDefaultEarly();
  frontend::WindowOptions window;
  window.width = opts.width;
  window.height = opts.height;
  window.renderScale = opts.renderScale;
  window.frameLog = opts.frameLog;

  if (opts.autopilotMode > 0) {
    // In a window the autopilot rides along as a component; the front end runs the frames.
    int status = 1;  // closed before a verdict: not won
    // The set-up and the level load while the window opens.
    window.prepare = [&world, &opts, &status] {
      if (!app::setUp(world, opts)) return false;
      app::registerAutopilotKind();
      world.store().SetInt("SelectedMode", opts.autopilotMode);
      world.store().SetInt("CurrentLevel" + std::to_string(opts.autopilotMode), opts.autopilotLevel);
      world.store().SetInt("Controls", 2);
      if (world.store().GetInt("SelectedBus", 0) < 1) world.store().SetInt("SelectedBus", 1);
      if (!world.LoadScene("GamePlay")) return false;
      engine::SceneObject& host = world.createObject("Autopilot");
      world.DontDestroyOnLoad(host);
      auto& pilot = host.AddComponent<app::Autopilot>();
      pilot.out = &std::cout;
      if (engine::Registry::instance().kindOf<AutopilotExit>() == nullptr)
        engine::Registry::instance().add<AutopilotExit>("AutopilotExit");
      auto& exit = host.AddComponent<AutopilotExit>();
      exit.pilot = &pilot;
      exit.status = &status;
      world.loadRequestedScene();
      return true;
    };
    const int rc = frontend::runWindowed(world, window);
    return rc != 0 ? rc : status;
  }
  window.fullscreen = opts.fullscreen;
  window.screenshot = opts.screenshot;
  window.frames = opts.frames;
  window.prepare = [&world, &opts] {
    if (!app::setUp(world, opts)) return false;
    const bool requested = opts.scene.empty() ? world.LoadScene(0) : world.LoadScene(opts.scene);
    if (!requested) return false;
    world.loadRequestedScene();
    return true;
  };
  app::installLinkOpener(world.platform());
  return frontend::runWindowed(world, window);
}
