#include "game/progress/StoredChoices.h"

#include <algorithm>
#include <climits>
#include <map>

#include "engine/Log.h"
#include "engine/SettingsStore.h"

namespace game::stored {

namespace {
// Every component that sets a level up reads the same keys: say it once per bad value,
// not once per reader and frame. One entry per key, so this stays as small as the key set.
std::map<std::string, int>& warned();

void warnOnce(const std::string& key, int value, int fallback, int lo, int hi) {
  auto [it, fresh] = warned().try_emplace(key, value);
  if (!fresh && it->second == value) return;
  it->second = value;
  engine::Log::Warning("settings: \"" + key + "\" holds " + std::to_string(value) + ", outside " + std::to_string(lo) +
                       "-" + std::to_string(hi) + "; using " + std::to_string(fallback));
}

std::map<std::string, int>& warned() {
  static std::map<std::string, int> keys;
  return keys;
}

int inRange(const engine::SettingsStore& s, const std::string& key, int def, int lo, int hi) {
  const int v = s.GetInt(key, def);
  if (v >= lo && v <= hi) {
    warned().erase(key);  // mended: a later bad value is news again
    return v;
  }
  warnOnce(key, v, def, lo, hi);
  return def;
}
}  // namespace

int mode(const engine::SettingsStore& s) { return inRange(s, "SelectedMode", 1, 1, kModes); }

std::string levelKey(int mode) { return "CurrentLevel" + std::to_string(mode); }

int lastLevel(int mode) { return mode == 3 ? kArcadeLevels : kLevelsPerMode; }

int level(const engine::SettingsStore& s, int mode) { return inRange(s, levelKey(mode), 1, 1, lastLevel(mode)); }

namespace {
std::string doneKey(int mode) { return "LevelsDone" + std::to_string(mode); }
bool validLevel(int mode, int level) { return level >= 1 && level <= lastLevel(mode) && level <= 30; }
}  // namespace

bool done(const engine::SettingsStore& s, int mode, int level) {
  if (!validLevel(mode, level)) return false;
  return ((static_cast<unsigned>(s.GetInt(doneKey(mode))) >> (level - 1)) & 1u) != 0;
}

void markDone(engine::SettingsStore& s, int mode, int level) {
  if (!validLevel(mode, level) || done(s, mode, level)) return;
  const unsigned bits = static_cast<unsigned>(s.GetInt(doneKey(mode))) | (1u << (level - 1));
  s.SetInt(doneKey(mode), static_cast<int>(bits));
}

int bus(const engine::SettingsStore& s) { return inRange(s, "SelectedBus", 1, 1, kBuses); }

int controls(const engine::SettingsStore& s) { return inRange(s, "Controls", 2, 1, 3); }

bool soundOff(const engine::SettingsStore& s) { return s.GetInt("Sound") == 1; }

bool musicOff(const engine::SettingsStore& s) { return s.GetInt("Music") == 1; }

int addCash(engine::SettingsStore& s, long long delta) {
  const long long sum = static_cast<long long>(s.GetInt("UserCash")) + delta;
  const int cash = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
  s.SetInt("UserCash", cash);
  return cash;
}

}  // namespace game::stored
