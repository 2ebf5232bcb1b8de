// The revive countdown is a ring that empties: a band round the middle of its box, swept
// clockwise from the fill origin by the fill amount.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Math.h"
#include "frontend/UIRenderer.h"

namespace {

constexpr float kPi = engine::math::kPi;

TEST(RevivePanelRing, IsABandSweptClockwiseByTheFillAmount) {
  struct Case {
    int origin;
    float amount, from, sweep;
  } cases[] = {
      {2, 1.0f, -0.5f * kPi, 2 * kPi},      // full, from the top
      {2, 0.25f, -0.5f * kPi, 0.5f * kPi},  // a quarter: top round to the right (y down)
      {0, 0.5f, 0.5f * kPi, kPi},           // from the bottom
      {2, 0.0f, -0.5f * kPi, 0},            // empty
      {2, 1.7f, -0.5f * kPi, 2 * kPi},      // clamped
  };
  for (const Case& c : cases) {
    const frontend::RingArc a = frontend::ringArc(100, 50, 150, 150, c.origin, c.amount);
    EXPECT_FLOAT_EQ(a.cx, 175);
    EXPECT_FLOAT_EQ(a.cy, 125);
    EXPECT_NEAR(a.from, c.from, 1e-5f) << c.origin << " " << c.amount;
    EXPECT_NEAR(a.to - a.from, c.sweep, 1e-5f) << c.origin << " " << c.amount;
    // A band, not a disc or a wedge: it has a hole and stays inside the box.
    EXPECT_GT(a.radius - a.thickness / 2, 0.5f * 75);
    EXPECT_LE(a.radius + a.thickness / 2, 75.0f + 1e-4f);
  }
}

}  // namespace
