// The automatic render scale and the stored graphics choice.
#include <gtest/gtest.h>

#include "engine/RenderScale.h"
#include "engine/SettingsStore.h"

namespace {

namespace rs = engine::renderscale;
constexpr double kPeriod = 1.0 / 60.0;

float run(rs::Governor& g, double seconds, int frames) {
  float s = g.scale();
  for (int i = 0; i < frames; ++i) s = g.frame(seconds);
  return s;
}

TEST(RenderScaleGovernor, StepsDownWhileLateAndStopsAtTheLowest) {
  rs::Governor g(kPeriod, 0.5f);
  EXPECT_EQ(run(g, kPeriod, 600), 1.0f) << "frames on time keep the full scale";
  float last = 1.0f;
  for (int i = 0; i < 4; ++i) {
    const float s = run(g, 2 * kPeriod, 30);
    EXPECT_LT(s, last) << "each late half second steps down";
    last = s;
  }
  EXPECT_EQ(run(g, 3 * kPeriod, 3000), 0.5f) << "never below the lowest";
}

TEST(RenderScaleGovernor, StepsUpAgainWithTimeToSpareAndWaitsLongerAfterAFailedStep) {
  rs::Governor g(kPeriod, 0.5f);
  run(g, 2 * kPeriod, 60);
  const float low = g.scale();
  ASSERT_LT(low, 1.0f);
  // Calm: up one step after a couple of seconds, not at once.
  EXPECT_EQ(run(g, kPeriod, 30), low);
  const float up = run(g, kPeriod, 150);
  EXPECT_GT(up, low);
  // That step is too much: straight back down, and the next try comes later than the first.
  EXPECT_EQ(run(g, 2 * kPeriod, 30), low);
  EXPECT_EQ(run(g, kPeriod, 150), low) << "the wait doubled";
  EXPECT_GT(run(g, kPeriod, 150), low);
}

TEST(RenderScaleChoice, CyclesThroughTheMenuAndReadsBadValuesAsTheFallback) {
  EXPECT_EQ(rs::nextChoice(rs::kAuto), 100);
  EXPECT_EQ(rs::nextChoice(100), 75);
  EXPECT_EQ(rs::nextChoice(75), 50);
  EXPECT_EQ(rs::nextChoice(50), rs::kAuto);
  EXPECT_EQ(rs::nextChoice(33), rs::kAuto);
  engine::SettingsStore store("");
  EXPECT_EQ(rs::stored(store, rs::kAuto), rs::kAuto);
  store.SetInt(rs::kKey, 75);
  EXPECT_EQ(rs::stored(store, rs::kAuto), 75);
  store.SetInt(rs::kKey, 60);  // an edited settings file
  EXPECT_EQ(rs::stored(store, rs::kAuto), rs::kAuto);
  EXPECT_EQ(rs::label(50), "LOW");
}

}  // namespace
