#pragma once
// The render scale: the 3D scene may be drawn at a share of the screen's pixels and scaled
// up, the HUD staying sharp. The player picks it in the pause menu ("Graphics"), kept in the
// store as "RenderScale" in percent: 100, 75, 50, or 0 for automatic, where the governor
// lowers the scale while frames run late and raises it again once they have time to spare.
#include <string>

namespace engine {

class SettingsStore;

namespace renderscale {

inline constexpr const char* kKey = "RenderScale";
inline constexpr int kAuto = 0;
// The player's choices in the menu's order.
inline constexpr int kChoices[] = {kAuto, 100, 75, 50};

// The stored choice; anything other than a choice reads as `fallback`.
int stored(const SettingsStore& store, int fallback);
// The choice after `current` in the menu's order.
int nextChoice(int current);
// "AUTO", "HIGH", "MEDIUM", "LOW".
std::string label(int choice);

// Automatic mode. Fed the time between frames; answers the scale to draw the next one at.
// It steps down after a run of late frames and up after a long run with time to spare; a
// step up that proves too much doubles the wait before the next try, so the scale does not
// swing between two steps.
class Governor {
 public:
  // `period` is the display's frame time in seconds (1/60); `lowest` the smallest scale.
  explicit Governor(double period = 1.0 / 60.0, float lowest = 0.5f);
  float scale() const { return scale_; }
  // One frame took `seconds` (from one frame's start to the next). Returns the scale.
  float frame(double seconds);

 private:
  double period_;
  float lowest_;
  float scale_ = 1.0f;
  double lateSum_ = 0;  // of the current window
  int frames_ = 0;
  int calmWindows_ = 0;  // in a row with time to spare
  int calmNeeded_ = 4;   // windows of calm before a step up
  int sinceRaise_ = -1;  // windows since the last step up (-1: none pending)
};

}  // namespace renderscale
}  // namespace engine
