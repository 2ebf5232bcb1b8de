#include "engine/RenderScale.h"

#include <algorithm>

#include "engine/SettingsStore.h"

namespace engine::renderscale {

namespace {
// The steps the governor moves between, highest first.
constexpr float kSteps[] = {1.0f, 0.85f, 0.7f, 0.6f, 0.5f};
constexpr int kWindow = 30;  // frames averaged before a decision (half a second at 60 fps)
}  // namespace

int stored(const SettingsStore& store, int fallback) {
  const int v = store.GetInt(kKey, fallback);
  for (int c : kChoices)
    if (c == v) return v;
  return fallback;
}

int nextChoice(int current) {
  const int n = static_cast<int>(std::size(kChoices));
  for (int i = 0; i < n; ++i)
    if (kChoices[i] == current) return kChoices[(i + 1) % n];
  return kChoices[0];
}

std::string label(int choice) {
  switch (choice) {
    case 100:
      return "HIGH";
    case 75:
      return "MEDIUM";
    case 50:
      return "LOW";
    default:
      return "AUTO";
  }
}

Governor::Governor(double period, float lowest) : period_(period), lowest_(lowest) {}

float Governor::frame(double seconds) {
  lateSum_ += seconds;
  if (++frames_ < kWindow) return scale_;
  const double average = lateSum_ / frames_;
  lateSum_ = 0;
  frames_ = 0;
  const auto step = std::find(std::begin(kSteps), std::end(kSteps), scale_);
  const bool late = average > period_ * 1.15;  // a frame in six or seven missed
  const bool spare = average < period_ * 1.05;
  if (late) {
    calmWindows_ = 0;
    // A step up that did not hold: wait twice as long before trying again.
    if (sinceRaise_ >= 0 && sinceRaise_ < 4) calmNeeded_ = std::min(calmNeeded_ * 2, 64);
    sinceRaise_ = -1;
    if (step + 1 != std::end(kSteps) && *(step + 1) >= lowest_ - 1e-4f) scale_ = *(step + 1);
    return scale_;
  }
  if (sinceRaise_ >= 0) ++sinceRaise_;
  if (sinceRaise_ >= 8) {
    // The step up held: the next may come sooner again.
    calmNeeded_ = std::max(4, calmNeeded_ / 2);
    sinceRaise_ = -1;
  }
  calmWindows_ = spare ? calmWindows_ + 1 : 0;
  if (calmWindows_ >= calmNeeded_ && step != std::begin(kSteps)) {
    scale_ = *(step - 1);
    calmWindows_ = 0;
    sinceRaise_ = 0;
  }
  return scale_;
}

}  // namespace engine::renderscale
