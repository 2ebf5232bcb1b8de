// The configuration named by BUSGAME_CONFIG is read only when it is a configuration file:
// whatever else the name points at gets a warning and the start goes on with the defaults.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/Options.h"
#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"

namespace {
namespace fs = std::filesystem;

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::path(::testing::TempDir()) / "setup-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    engine::Log::setQuiet(true);
  }
  void TearDown() override {
    unsetenv("BUSGAME_CONFIG");
    unsetenv("BUSGAME_PACKAGE_ID");
    engine::Log::setQuiet(false);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Warnings of loadConfig() with BUSGAME_CONFIG set to `path`, run in a child so that a start
  // that would hang fails the test instead of holding it: "HUNG" when it did not return.
  std::string warningsFor(const std::string& path) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
      close(pipeFds[0]);
      setenv("BUSGAME_CONFIG", path.c_str(), 1);
      const std::size_t mark = engine::Log::written();
      app::loadConfig();
      std::string out;
      for (const auto& l : engine::Log::since(mark))
        if (l.level == engine::LogLevel::Warning) out += l.text + "\n";
      out += "packageId=" + engine::Platform().packageId() + "\n";
      [[maybe_unused]] const ssize_t w = write(pipeFds[1], out.data(), out.size());
      _exit(0);
    }
    close(pipeFds[1]);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        close(pipeFds[0]);
        return "HUNG";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    return out;
  }
  fs::path dir_;
};

TEST_F(SetupTest, OnlyARegularConfigurationFileOfASaneSizeIsRead) {
  std::ofstream(dir_ / "good.json") << R"({"packageId": "com.test.good"})";
  fs::create_symlink(dir_ / "good.json", dir_ / "link.json");
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder");
  std::ofstream(dir_ / "huge.json") << R"({"packageId": "com.test.huge"})";
  fs::resize_file(dir_ / "huge.json", 300u << 20);  // sparse: nothing is written
  struct Case {
    const char* name;
    const char* warning;    // "" = none
    const char* packageId;  // what the game then uses
  };
  const Case cases[] = {
      {"good.json", "", "com.test.good"},
      {"link.json", "", "com.test.good"},  // a link to a file is the file
      {"missing.json", "cannot be read (No such file or directory)", "com.example.busgame"},
      {"fifo", "is not a regular file", "com.example.busgame"},  // no writer: would block for ever
      {"folder", "is not a regular file", "com.example.busgame"},
      {"huge.json", "is 314572800 bytes, more than a configuration file's 1048576", "com.example.busgame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir_ / c.name).string();
    const std::string out = warningsFor(path);
    ASSERT_NE(out, "HUNG");
    const std::string warnings = out.substr(0, out.find("packageId="));
    if (*c.warning == 0) {
      EXPECT_EQ(warnings, "");
    } else {
      EXPECT_NE(warnings.find("configuration '" + path + "' (BUSGAME_CONFIG) " + c.warning), std::string::npos)
          << warnings;
      EXPECT_NE(warnings.find("using the built-in defaults"), std::string::npos) << warnings;
    }
    // A refused file leaves the built-in defaults.
    EXPECT_NE(out.find(std::string("packageId=") + c.packageId + "\n"), std::string::npos) << out;
  }
}

TEST_F(SetupTest, APackageIdThatIsNoPackageNameIsWarnedAboutEscaped) {
  std::ofstream(dir_ / "good.json") << R"({"packageId": "com.test.good"})";
  setenv("BUSGAME_PACKAGE_ID", "x;$(id)\x1b[2J\nstarted", 1);
  const std::string out = warningsFor((dir_ / "good.json").string());
  EXPECT_NE(out.find("package id 'x;$(id)\\x1b[2J\\nstarted' is not a package name"), std::string::npos) << out;
  EXPECT_EQ(out.substr(0, out.find("packageId=")).find_first_of("\x1b\n"), out.find("\npackageId=")) << out;
}

// Two games on one settings file would each write their own copy over the other's reward: the
// second is refused at start and says why, and the first keeps what it saved.
TEST_F(SetupTest, ASecondGameOnTheSameSettingsFileIsRefused) {
  const std::string path = (dir_ / "settings.db").string();
  engine::SettingsStore first(path);
  first.SetInt("UserCash", 2000);
  ASSERT_TRUE(first.Commit());
  const std::size_t mark = engine::Log::written();
  {
    engine::World world;
    app::Options opts;
    opts.store = path;
    EXPECT_FALSE(app::setUp(world, opts));
  }
  std::string errors;
  for (const auto& l : engine::Log::since(mark))
    if (l.level == engine::LogLevel::Error) errors += l.text + "\n";
  EXPECT_NE(errors.find("another game is running on the settings file '" + path + "' (process "), std::string::npos)
      << errors;
  EXPECT_EQ(first.GetInt("UserCash"), 2000);
}

}  // namespace
