#pragma once
// The running platform: which device we pretend to be, the build's configuration values,
// links, quitting and screen capture.
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class RuntimePlatform { Linux = 0, Android = 1, IPhone = 2, Editor = 3 };

// Build configuration: config/game.json beside the scenes, each value overridable by
// the environment (BUSGAME_PACKAGE_ID, BUSGAME_PUBLISHER, ...).
class Config {
 public:
  static Config& instance();
  // Reads the file; a missing file is fine, a malformed one is a warning naming it.
  void load(const std::string& file);
  // The value of `key` ("packageId"), the environment's BUSGAME_<KEY> first.
  std::string get(const std::string& key, const std::string& fallback = "") const;
  void set(const std::string& key, const std::string& value);

 private:
  std::vector<std::pair<std::string, std::string>> values_;
};

class Platform {
 public:
  RuntimePlatform platform = RuntimePlatform::Linux;
  bool isMobile() const { return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhone; }
  static bool parse(const std::string& name, RuntimePlatform& out);
  static const char* name(RuntimePlatform p);

  std::string packageId() const;
  std::string publisherName() const;

  // Opening a link: recorded and logged; the front end installs the desktop opener.
  void OpenURL(const std::string& url);
  const std::string& lastLink() const { return lastLink_; }
  std::function<void(const std::string&)> opener;

  void Quit();
  bool quitRequested() const { return quit_; }
  void clearQuit() { quit_ = false; }

  // Screen capture into the user's pictures folder; the front end installs the capturer.
  void CaptureScreenshot(const std::string& fileName, int superSize);
  std::function<bool(const std::string& path, int superSize)> capturer;
  static std::string picturesDir();
  const std::vector<std::string>& captures() const { return captures_; }

 private:
  std::string lastLink_;
  bool quit_ = false;
  std::vector<std::string> captures_;
};

}  // namespace engine
