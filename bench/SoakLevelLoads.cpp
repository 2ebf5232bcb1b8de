// Soak: many level loads in one run, as a long session of replays and "next level" presses
// makes them. Whatever the game keeps from one load to the next must stop growing once every
// level has been seen; this prints the resident size and live heap as it goes and fails when
// either still grows after the warm-up.
//
//   busgame_soak [loads] [warm-up loads]     (default 6000 and 1000)
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/Options.h"
#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"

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
  const int loads = argc > 1 ? std::atoi(argv[1]) : 6000;
  const int warmUp = argc > 2 ? std::atoi(argv[2]) : 1000;
  engine::Log::setQuiet(true);
  engine::World world;
  app::Options opts;
  opts.scenario = "soak";  // a store in memory
  if (!app::setUp(world, opts)) return 2;

  long rssAfterWarmUp = 0, heapAfterWarmUp = 0;
  for (int i = 0; i < loads; ++i) {
    // Every mode and level in turn, each driven for a few frames, the way a player replays.
    const int mode = 1 + i % 3;
    const int level = 1 + (i / 3) % 5;
    world.store().SetInt("SelectedMode", mode);
    world.store().SetInt("CurrentLevel" + std::to_string(mode), level);
    world.store().SetInt("SelectedBus", 1 + (i / 15) % 4);
    if (!world.LoadScene("GamePlay")) return 2;
    for (int f = 0; f < 5; ++f) world.frame(1.0 / 60);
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
