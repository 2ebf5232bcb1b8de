#pragma once
// The player's stored choices (mode, level, bus, control scheme, sound and music), read
// the one way every screen must agree on. A value outside its range (a hand-edited or
// older settings file) falls back to the sound default with one warning naming the key,
// before anything does arithmetic on it; the stored value itself is left alone.
#include <string>

namespace engine {
class SettingsStore;
}

namespace game::stored {

constexpr int kModes = 3;
constexpr int kBuses = 4;
constexpr int kLevelsPerMode = 5;
constexpr int kArcadeLevels = 20;  // the Next button carries arcade play on to level 20

// "SelectedMode": 1-3; missing (a fresh install) or out of range plays as mode 1.
int mode(const engine::SettingsStore& s);
// "CurrentLevel"+mode: 1-5, or 1-20 in the arcade mode; otherwise level 1 of the mode.
int level(const engine::SettingsStore& s, int mode);
std::string levelKey(int mode);
// Highest level of the mode that can be stored.
int lastLevel(int mode);
// "LevelsDone"+mode: the levels of the mode won at least once, bit k - 1 for level k.
bool done(const engine::SettingsStore& s, int mode, int level);
void markDone(engine::SettingsStore& s, int mode, int level);
// "SelectedBus": 1-4, otherwise bus 1.
int bus(const engine::SettingsStore& s);
// "Controls": 1 wheel, 2 buttons (the default), 3 tilt.
int controls(const engine::SettingsStore& s);
// "Sound" and "Music": 1 is off, anything else is on.
bool soundOff(const engine::SettingsStore& s);
// "UserCash" moved by `delta` and stored; the new amount. It stops at the ends of an int's
// range instead of wrapping: a reward to a player near the top must not turn into a debt.
int addCash(engine::SettingsStore& s, long long delta);
bool musicOff(const engine::SettingsStore& s);

}  // namespace game::stored
