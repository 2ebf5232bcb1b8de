// A phone's flash pays for every write: a whole level's drive, start to reward, must cost the
// settings file a few dozen writes, not one per physics step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/Autopilot.h"
#include "app/Options.h"
#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"

namespace {
namespace fs = std::filesystem;

// Write system calls this process has made so far (write, pwrite, writev...).
long long SystemWrites() {
  std::ifstream in("/proc/self/io");
  std::string name;
  long long value = 0;
  while (in >> name >> value)
    if (name == "syscw:") return value;
  return -1;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST(StoreWrites, AWholeLevelsDriveCostsAFewDozenWrites) {
  if (SystemWrites() < 0) GTEST_SKIP() << "no /proc/self/io here to count system writes";
  // The sanitizers' runtime probes memory by writing to a pipe of its own, hundreds of times a
  // level; the count means something in the normal build, which runs this too.
  if (kSanitized) GTEST_SKIP() << "the sanitizer runtime makes system writes of its own";
  std::string tmpl = (fs::path(::testing::TempDir()) / "storewrites-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  engine::Log::setQuiet(true);
  std::ostringstream out;
  long long writes = 0;
  int code = -1;
  {
    engine::World world;
    app::Options opts;
    opts.store = (dir / "settings.db").string();
    ASSERT_TRUE(app::setUp(world, opts));
    world.store().SetInt("SelectedBus", 1);
    world.store().Commit();
    const long long before = SystemWrites();
    code = app::runAutopilot(world, 1, 1, out);                   // level 1 of the free missions, about a minute
    world.setStore(std::make_unique<engine::SettingsStore>(""));  // the quit's commit counts too
    writes = SystemWrites() - before;
  }
  engine::Log::setQuiet(false);
  EXPECT_EQ(code, 0) << out.str();
  EXPECT_LE(writes, 40) << "system writes over the level";
  RecordProperty("system_writes", static_cast<int>(writes));
  {
    engine::SettingsStore again((dir / "settings.db").string());
    EXPECT_GE(again.GetInt("UserCash"), 100) << "the level's reward was not saved";
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
