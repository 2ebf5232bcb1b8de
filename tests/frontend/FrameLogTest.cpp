// The frame-time log a player or developer asks for with --frame-log, and the options that
// set it and the render scale.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "frontend/FrameLog.h"

namespace {

TEST(FrameLog, WritesAHeaderAndOneLinePerSwapWithTheMainThreadsTime) {
  const std::string path = testing::TempDir() + "frames.csv";
  const auto threadMs = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
  };
  // A start's worth of work before the log opens, which its first line must count.
  const double startedAt = threadMs();
  volatile double startWork = 0;
  while (threadMs() < startedAt + 20) startWork = startWork + 1.0;
  const double spentBeforeMs = threadMs();
  {
    frontend::FrameLog log;
    std::string error;
    ASSERT_TRUE(log.open(path, error)) << error;
    volatile double spin = 0;
    for (int i = 0; i < 2000000; ++i) spin = spin + 1.0;  // some CPU time to count
    log.swapped(1.0f);
    log.swapped(0.5f);
  }
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("frame,time_ms,interval_ms,render_scale,peak_kb,", 0), 0u);
  EXPECT_EQ(lines[1].rfind("1,", 0), 0u);
  EXPECT_NE(lines[2].find(",0.50,"), std::string::npos) << lines[2];
  // The first line is the start: this thread is listed with all it spent before the first
  // swap, the time before the log opened included, and the whole process with at least that.
  const auto at = lines[1].find('=');
  ASSERT_NE(at, std::string::npos) << lines[1];
  const double thread = std::stod(lines[1].substr(at + 1));
  EXPECT_GE(thread, spentBeforeMs - 0.1) << lines[1];
  std::vector<std::string> fields;
  std::stringstream split(lines[1]);
  for (std::string f; std::getline(split, f, ',');) fields.push_back(f);
  ASSERT_GT(fields.size(), 6u) << lines[1];
  EXPECT_EQ(lines[0].rfind("frame,time_ms,interval_ms,render_scale,peak_kb,process_cpu_ms,", 0), 0u) << lines[0];
  EXPECT_GE(std::stod(fields[5]), thread - 0.1) << lines[1];
  std::remove(path.c_str());
}

TEST(FrameLog, AFileThatCannotBeWrittenIsAnErrorNamingIt) {
  frontend::FrameLog log;
  std::string error;
  EXPECT_FALSE(log.open("/nonexistent-folder/frames.csv", error));
  EXPECT_NE(error.find("/nonexistent-folder/frames.csv"), std::string::npos) << error;
  log.swapped(1.0f);  // harmless when not open
}

TEST(RenderScaleOption, TakesAShareOrAutoAndRefusesTheRest) {
  struct Case {
    const char* value;
    bool ok;
    float scale;
  };
  const Case cases[] = {{"1", true, 1.0f}, {"0.5", true, 0.5f}, {"auto", true, 0.0f}, {"0.1", false, 0},
                        {"1.5", false, 0}, {"half", false, 0},  {"0.5x", false, 0},   {"nan", false, 0}};
  for (const Case& c : cases) {
    const char* argv[] = {"busgame", "--render-scale", c.value};
    app::Options o;
    std::string error;
    EXPECT_EQ(app::parseOptions(3, argv, o, error), c.ok) << c.value;
    if (c.ok)
      EXPECT_EQ(o.renderScale, c.scale) << c.value;
    else
      EXPECT_NE(error.find("--render-scale"), std::string::npos) << c.value << ": " << error;
  }
  app::Options o;
  EXPECT_EQ(o.renderScale, -1.0f) << "without the option the player's choice holds";
}

}  // namespace
