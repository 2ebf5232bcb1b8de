// A scenario file that cannot be run says once what is wrong and where, and ends the run
// with exit 1: never an abort, a wrapped number or a screenful of the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Scenario.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"

namespace {
namespace fs = std::filesystem;

std::string Refused(const std::string& name) {
  std::ifstream in(fs::path(BUSGAME_REFUSED_SCENARIOS) / name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ScenarioParserTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::setQuiet(true); }
  void TearDown() override { engine::Log::setQuiet(false); }
  // Runs `text` in a fresh world; returns the exit code and what the run printed.
  int run(const std::string& text, std::string& printed) {
    std::ostringstream out;
    app::ScenarioRunner runner(world, out);
    const int code = runner.runText(text, "bad.json");
    printed = out.str();
    return code;
  }
  engine::World world;
};

TEST_F(ScenarioParserTest, ABadFileOrStepNamesWhereAndWhatWasExpected) {
  struct Case {
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      // numbers a double cannot hold
      {Refused("dt_too_big.json"),
       "bad.json: not valid JSON at line 1, column 9 (/0/dt): a number too big to hold: 1e400"},
      {"[{\"frames\": 1},\n {\"seconds\": -1e999}]", "at line 2, column 14 (/1/seconds): a number too big"},
      // numbers the setting cannot hold: refused, not wrapped to 2 or made infinite
      {Refused("store_int_overflow.json"),
       "step 1 (/0): store: \"CurrentLevel1\": expected an integer from -2147483648 to 2147483647, found 4294967298"},
      {Refused("store_float_overflow.json"),
       "step 1 (/0): store: \"BusSpeed\": expected a number within a float's range"},
      {R"([{"axis": {"Horizontal": 1e39}}])", "step 1 (/0): axis: \"Horizontal\": expected a number within"},
      {R"([{"tilt": [0, "down", 0]}])", "step 1 (/0): tilt: expected a number, found a string"},
      {R"([{"load": 4294967296}])", "step 1 (/0): load: expected an integer from"},
      {R"([{"call": "*:Nothing.Op", "arg": 3000000000}])", "step 1 (/0):"},
      // steps that would never end: refused before they run, with the step's number
      {Refused("dt_tiny_then_seconds.json"), "step 1 (/0): dt: expected a frame time from 0.0001 to 1 s, found 1e-300"},
      {R"([{"dt": 0.01}, {"seconds": 1e308}])", "step 2 (/1): seconds: 1e+308 s at a frame time of 0.01 s is more"},
      {R"([{"dt": 0.0001}, {"seconds": 11}])", "step 2 (/1): seconds: 11"},
      {Refused("frames_forever.json"), "step 1 (/0): frames: 9223372036854775807 is more than one step may run"},
      {R"([{"frames": 18446744073709551615}])", "step 1 (/0): frames: 18446744073709551615 is more than"},
      {R"([{"dt": 2}])", "step 1 (/0): dt: expected a frame time"},
      // nesting deeper than any scenario needs
      {Refused("nested_10000.json"), "not valid JSON (/0/0/0/0/0/0/0/0/0/0/"},
      // a huge junk file: a short excerpt only
      {std::string(1 << 20, '#'), "bad.json: not valid JSON at line 1, column 2 (/): syntax error"},
      {"[\"" + std::string(1 << 20, 'x'), "last read: '\"xxxxxxxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    std::string printed;
    EXPECT_EQ(run(c.text, printed), 1);
    EXPECT_NE(printed.find(c.says), std::string::npos) << printed.substr(0, 2000);
    EXPECT_LT(printed.size(), 600u) << printed.substr(0, 2000);
  }
  EXPECT_FALSE(world.store().HasKey("CurrentLevel1"));
  EXPECT_FALSE(world.store().HasKey("BusSpeed"));
}

TEST_F(ScenarioParserTest, AScenarioThatIsAFolderOrAPipeIsNamedAsSuch) {
  alarm(20);  // a FIFO read as a file would wait for a writer for ever
  std::string tmpl = (fs::path(::testing::TempDir()) / "scenario-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  ASSERT_EQ(mkfifo((dir / "pipe.json").c_str(), 0600), 0);
  struct Case {
    fs::path file;
    std::string says;
  };
  const Case cases[] = {
      {dir, "scenario " + dir.string() + ": is a folder, not a file\n"},
      {dir / "pipe.json", "pipe.json: is not a regular file"},
      {dir / "none.json", "none.json: cannot be read (No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    std::ostringstream out;
    app::ScenarioRunner runner(world, out);
    EXPECT_EQ(runner.runFile(c.file.string()), 1);
    EXPECT_NE(out.str().find(c.says), std::string::npos) << out.str();
  }
  alarm(0);
  fs::remove_all(dir);
}

TEST_F(ScenarioParserTest, NumbersAtTheEdgesOfTheirRangeAreKept) {
  std::string printed;
  EXPECT_EQ(run(R"([{"store": {"Low": -2147483648, "High": 2147483647, "Big": 3.4e38}},
                    {"expect": {"store": {"Low": -2147483648, "High": 2147483647}}}])",
                printed),
            0)
      << printed;
  EXPECT_EQ(world.store().GetInt("Low"), -2147483647 - 1);
  EXPECT_EQ(world.store().GetInt("High"), 2147483647);
  EXPECT_FLOAT_EQ(world.store().GetFloat("Big"), 3.4e38f);
}

}  // namespace
