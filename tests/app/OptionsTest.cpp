// A wrong command line or environment says what is wrong before anything runs; nothing the
// player typed is dropped or half-read in silence.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/Options.h"

namespace {

TEST(OptionsTest, AMalformedOrConflictingCommandLineIsRefusedWithWhatIsWrong) {
  struct Case {
    std::vector<const char*> args;
    const char* says;  // nullptr: accepted
  };
  const Case cases[] = {
      {{"--autopilot", "1", "2"}, nullptr},
      {{"--autopilot", "3", "20", "--window"}, nullptr},
      {{"--frames", "30", "--headless"}, nullptr},
      // numbers that strtol would half-read
      {{"--autopilot", " 1", "2"}, "--autopilot needs a mode 1-3 and a level 1-5 (1-20 in mode 3), not \" 1 2\""},
      {{"--autopilot", "+1", "2"}, "not \"+1 2\""},
      {{"--autopilot", "1", "2 "}, "not \"1 2 \""},
      {{"--frames", " 5"}, "--frames needs a positive whole number, not \" 5\""},
      {{"--frames", "99999999999999999999"}, "--frames needs a positive whole number"},
      // options that cannot work together
      {{"--scenario", "x.json", "--autopilot", "1", "1"}, "--scenario and --autopilot"},
      {{"--window"}, "--window only goes with --autopilot"},
      {{"--window", "--scenario", "x.json"}, "--window only goes with --autopilot"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"busgame"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string joined;
    for (const char* a : c.args) joined += std::string("[") + a + "]";
    SCOPED_TRACE(joined);
    app::Options o;
    std::string error;
    const bool ok = app::parseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
    if (c.says == nullptr) {
      EXPECT_TRUE(ok) << error;
    } else {
      EXPECT_FALSE(ok);
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
  }
}

TEST(OptionsTest, ASeedThatIsNoWholeNumberIsRefused) {
  struct Case {
    const char* seed;
    bool ok;
  };
  const Case cases[] = {
      {"17", true},   {"0", true},   {"4294967295", true},  {"", true},  // empty: the default seed
      {"abc", false}, {"-1", false}, {"4294967296", false}, {" 5", false}, {"5x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    setenv("BUSGAME_SEED", c.seed, 1);
    std::string error;
    EXPECT_EQ(app::checkEnvironment(error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find("BUSGAME_SEED must be a whole number from 0 to 4294967295, not \"" + std::string(c.seed)),
                std::string::npos)
          << error;
    }
  }
  unsetenv("BUSGAME_SEED");
}

}  // namespace
