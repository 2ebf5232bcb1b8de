#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "frontend/Assets.h"

namespace {

namespace fs = std::filesystem;

TEST(AssetNames, OnlyPlainNamesInsideTheFolder) {
  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {
      {"click", true},       {"ui/knob", true},     {"menu music.v2", true}, {"", false},
      {"../secrets", false}, {"ui/../../x", false}, {"/etc/passwd", false},  {"ui//knob", false},
      {"ui/", false},        {"a\\..\\b", false},   {"$(reboot)", false},    {"name;rm", false},
  };
  for (const Case& c : cases) EXPECT_EQ(frontend::safeAssetName(c.name), c.ok) << c.name;
}

TEST(AssetNames, FindsFilesAndRefusesLinksOut) {
  const fs::path root = fs::temp_directory_path() / ("render-assets-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "sounds" / "ui");
  std::ofstream(root / "sounds" / "ui" / "click.wav") << "x";
  std::ofstream(root / "outside.wav") << "x";
  fs::create_symlink(root / "outside.wav", root / "sounds" / "sneaky.wav");
  const std::string dir = (root / "sounds").string();

  EXPECT_EQ(frontend::findAsset(dir, "ui/click", {".wav"}),
            fs::weakly_canonical(root / "sounds/ui/click.wav").string());
  EXPECT_FALSE(frontend::findAsset(dir, "missing", {".wav"}));
  EXPECT_FALSE(frontend::findAsset(dir, "../outside", {".wav"}));
  EXPECT_FALSE(frontend::findAsset(dir, "sneaky", {".wav"})) << "a link that leaves the folder";
  EXPECT_FALSE(frontend::findAsset(dir, "ui", {""})) << "a folder is not a file";
  fs::remove_all(root);
}

}  // namespace
