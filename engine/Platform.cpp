#include "engine/Platform.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace engine {

Config& Config::instance() {
  static Config c;
  return c;
}

void Config::load(const std::string& file) {
  std::ifstream in(file);
  if (!in) return;
  try {
    // The whole text is parsed before the first set(), so a malformed file leaves earlier values
    // as they were.
    const auto j = nlohmann::json::parse(in);
    if (!j.is_object()) throw std::runtime_error("expected an object of text values");
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!it.value().is_string()) {
        Log::Warning(file + ": \"" + it.key() + "\" must be a text value; ignored");
        continue;
      }
      set(it.key(), it.value().get<std::string>());
    }
  } catch (const std::exception& e) {
    Log::Warning(file + " is not a valid configuration file (" + e.what() + "); using defaults");
  }
}

namespace {
// packageId -> BUSGAME_PACKAGE_ID
std::string envName(const std::string& key) {
  std::string out = "BUSGAME_";
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char ch = key[i];
    // Each capital after the first character gets its own underscore: "baseURL" becomes
    // BUSGAME_BASE_U_R_L.
    if (std::isupper(static_cast<unsigned char>(ch)) && i > 0) out += '_';
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  return out;
}
}  // namespace

std::string Config::get(const std::string& key, const std::string& fallback) const {
  // An environment variable that is set but empty counts as unset. A stored empty value, by
  // contrast, is returned in place of the fallback.
  if (const char* env = std::getenv(envName(key).c_str()); env && *env) return env;
  for (const auto& [k, v] : values_)
    if (k == key) return v;
  return fallback;
}

void Config::set(const std::string& key, const std::string& value) {
  // A linear search keeps keys unique: setting a known key replaces its value in place.
  for (auto& [k, v] : values_)
    if (k == key) {
      v = value;
      return;
    }
  values_.emplace_back(key, value);
}

bool Platform::parse(const std::string& name, RuntimePlatform& out) {
  if (name == "android")
    out = RuntimePlatform::Android;
  else if (name == "ios")
    out = RuntimePlatform::IPhone;
  else if (name == "linux")
    out = RuntimePlatform::Linux;
  else if (name == "editor")
    out = RuntimePlatform::Editor;
  else
    return false;
  return true;
}

const char* Platform::name(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::Android:
      return "android";
    case RuntimePlatform::IPhone:
      return "ios";
    case RuntimePlatform::Editor:
      return "editor";
    case RuntimePlatform::Linux:
      break;
  }
  return "linux";
}

std::string Platform::packageId() const { return Config::instance().get("packageId", "com.example.busgame"); }
std::string Platform::publisherName() const { return Config::instance().get("publisher", "Example Studio"); }

void Platform::OpenURL(const std::string& url) {
  lastLink_ = url;
  Log::Info("open link: " + url);
  if (opener) opener(url);
}

void Platform::Quit() {
  // Only raises a flag, which stays up until clearQuit().
  quit_ = true;
  Log::Info("quit requested");
}

std::string Platform::picturesDir() {
  namespace fs = std::filesystem;
  // The two variables are used as they stand; only the home and temporary folders get a "busgame"
  // folder appended.
  if (const char* d = std::getenv("BUSGAME_PICTURES"); d && *d) return d;
  if (const char* d = std::getenv("XDG_PICTURES_DIR"); d && *d) return d;
  const char* home = std::getenv("HOME");
  const fs::path base = home ? fs::path(home) / "Pictures" : fs::temp_directory_path();
  return (base / "busgame").string();
}

void Platform::CaptureScreenshot(const std::string& fileName, int superSize) {
  namespace fs = std::filesystem;
  // Only a plain file name is taken: the folder is ours to choose.
  const std::string leaf = fs::path(fileName).filename().string();
  const std::string path = (fs::path(picturesDir()) / leaf).string();
  // Recorded before the attempt, so captures() also lists those that failed or had no capturer.
  captures_.push_back(path);
  if (capturer) {
    // With an error code, a folder that cannot be made does not throw; the capturer still runs and
    // reports the outcome.
    std::error_code ec;
    fs::create_directories(picturesDir(), ec);
    if (!capturer(path, std::max(1, superSize))) Log::Warning("screen capture to " + path + " failed");
  } else {
    Log::Info("screen capture requested: " + path + " (no display to capture)");
  }
}

}  // namespace engine
