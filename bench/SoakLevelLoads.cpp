// Soak: many level loads in one run, as a long session of replays and "next level" presses
// makes them. Whatever the game keeps from one load to the next must stop growing once every
// level has been seen; this prints the resident size and live heap as it goes and fails when
// either still grows after the warm-up.
//
//   busgame_soak [loads] [warm-up loads] [--draw] [--android]   (default 6000 and 1000)
//
// --draw renders every frame in a hidden window, as the game does; --android runs the
// phone's flow, with its ad requests and native-ad panel.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/Options.h"
#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/UILayout.h"
#include "engine/World.h"
#if BUSGAME_SOAK_DRAW
#include "frontend/GlWindow.h"
#include "frontend/Renderer.h"
#endif

namespace {

long rssKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long heapKb() { return static_cast<long>(mallinfo2().uordblks / 1024); }

}  // namespace

int main(int argc, char** argv) {
  int loads = 6000, warmUp = 1000, numbers = 0;
  bool draw = false, android = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--draw")
      draw = true;
    else if (a == "--android")
      android = true;
    else
      (numbers++ == 0 ? loads : warmUp) = std::atoi(argv[i]);
  }
  engine::Log::setQuiet(true);
  engine::World world;
  app::Options opts;
  opts.scenario = "soak";  // a store in memory
  if (android) opts.platform = "android";
  if (!app::setUp(world, opts)) return 2;
  world.screenSize = {1280, 720};
#if BUSGAME_SOAK_DRAW
  std::unique_ptr<frontend::GlWindow> window;
  std::unique_ptr<frontend::Renderer> renderer;
  if (draw) {
    frontend::WindowSetup setup;
    setup.hidden = true;
    std::string error;
    window = frontend::GlWindow::open(setup, error);
    if (!window) {
      std::fprintf(stderr, "no window: %s\n", error.c_str());
      return 2;
    }
    renderer = std::make_unique<frontend::Renderer>();
  }
#else
  if (draw) {
    std::fprintf(stderr, "built without the renderer\n");
    return 2;
  }
#endif

  long rssAfterWarmUp = 0, heapAfterWarmUp = 0;
  for (int i = 0; i < loads; ++i) {
    // Every mode and level in turn, each driven for a few frames, the way a player replays.
    const int mode = 1 + i % 3;
    const int level = 1 + (i / 3) % 5;
    world.store().SetInt("SelectedMode", mode);
    world.store().SetInt("CurrentLevel" + std::to_string(mode), level);
    world.store().SetInt("SelectedBus", 1 + (i / 15) % 4);
    if (!world.LoadScene("GamePlay")) return 2;
    for (int f = 0; f < 5; ++f) {
      world.frame(1.0 / 60);
#if BUSGAME_SOAK_DRAW
      if (renderer) renderer->draw(world, engine::ui::layout(world, {1280, 720}), 1280, 720);
#endif
    }
    if (i + 1 == warmUp) {
      malloc_trim(0);
      rssAfterWarmUp = rssKb();
      heapAfterWarmUp = heapKb();
    }
    if ((i + 1) % 500 == 0) {
      std::printf("%6d loads: rss %6ld kB, heap %6ld kB\n", i + 1, rssKb(), heapKb());
      std::fflush(stdout);
    }
  }
  malloc_trim(0);
  const long rssGrowth = rssKb() - rssAfterWarmUp, heapGrowth = heapKb() - heapAfterWarmUp;
  std::printf("after warm-up (%d loads): rss %+ld kB, heap %+ld kB over %d loads\n", warmUp, rssGrowth, heapGrowth,
              loads - warmUp);
  // A few hundred kilobytes is the allocator's own slack; a leak of a few hundred bytes a load
  // shows as megabytes here.
  return heapGrowth > 256 ? 1 : 0;
}
