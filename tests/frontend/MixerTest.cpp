#include <gtest/gtest.h>

#include "frontend/Mixer.h"

namespace {

using frontend::Clip;
using frontend::Mixer;

std::shared_ptr<const Clip> clip(std::vector<float> samples, int channels = 1) {
  auto c = std::make_shared<Clip>();
  c->samples = std::move(samples);
  c->channels = channels;
  return c;
}

std::vector<float> mix(Mixer& m, std::size_t frames, int channels = 2) {
  std::vector<float> out(frames * static_cast<std::size_t>(channels), 99.0f);
  m.mix(out.data(), frames);
  return out;
}

TEST(Mixer, ScalesAndSumsVoicesOnEveryChannel) {
  Mixer m(2);
  m.play(clip({0.4f, 0.2f}), 0.5f, false);
  m.play(clip({0.1f, 0.1f, 0.3f, -0.3f}, 2), 1.0f, false);  // stereo, channel to channel
  const auto out = mix(m, 3);
  const std::vector<float> want{0.3f, 0.3f, 0.4f, -0.2f, 0, 0};  // the third frame is silence
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(out[i], want[i], 1e-6f) << i;
}

TEST(Mixer, OneShotsEndAndLoopsWrap) {
  Mixer m(1);
  const int once = m.play(clip({0.1f, 0.2f}), 1, false);
  const int loop = m.play(clip({0.01f, 0.02f, 0.03f}), 1, true);
  const auto out = mix(m, 7, 1);
  const std::vector<float> want{0.11f, 0.22f, 0.03f, 0.01f, 0.02f, 0.03f, 0.01f};
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(out[i], want[i], 1e-6f) << i;
  EXPECT_FALSE(m.playing(once));
  EXPECT_TRUE(m.playing(loop));
  // The loop goes on from where it was.
  EXPECT_NEAR(mix(m, 1, 1)[0], 0.02f, 1e-6f);
  EXPECT_EQ(m.voices(), 1u);
}

TEST(Mixer, VolumeStopAndMasterApplyFromTheNextBuffer) {
  Mixer m(1);
  const int v = m.play(clip({0.5f}), 1, true);
  EXPECT_FLOAT_EQ(mix(m, 1, 1)[0], 0.5f);
  m.setVolume(v, 0.2f);
  EXPECT_FLOAT_EQ(mix(m, 1, 1)[0], 0.1f);
  m.setMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(mix(m, 1, 1)[0], 0.05f);
  m.setVolume(v, -3);  // a negative volume is silence, not a phase flip
  EXPECT_FLOAT_EQ(mix(m, 1, 1)[0], 0.0f);
  m.stop(v);
  EXPECT_FALSE(m.playing(v));
  EXPECT_EQ(mix(m, 2, 1), (std::vector<float>{0, 0}));
}

TEST(Mixer, HoldsTheSumWithinFullScale) {
  Mixer m(1);
  m.play(clip({0.8f, -0.8f}), 1, false);
  m.play(clip({0.7f, -0.7f}), 1, false);
  EXPECT_EQ(mix(m, 2, 1), (std::vector<float>{1.0f, -1.0f}));
}

TEST(Mixer, RefusesClipsItCannotPlay) {
  Mixer m(2);
  EXPECT_EQ(m.play(nullptr, 1, false), 0);
  EXPECT_EQ(m.play(clip({}), 1, false), 0) << "empty";
  EXPECT_EQ(m.play(clip({0, 0, 0}, 3), 1, false), 0) << "three channels into two";
  EXPECT_EQ(m.voices(), 0u);
}

}  // namespace

// A pitched voice reads its clip faster or slower, between samples, and still loops cleanly.
TEST(Mixer, PitchReadsTheClipAtItsRateBetweenSamples) {
  Mixer m(1);
  const int v = m.play(clip({0.0f, 0.1f, 0.2f, 0.3f}), 1, true);
  m.setPitch(v, 1.5f);
  const auto fast = mix(m, 4, 1);
  const std::vector<float> want{0.0f, 0.15f, 0.3f, 0.05f};  // 0, 1.5, 3, then 4.5 wraps to 0.5
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(fast[i], want[i], 1e-6f) << i;

  Mixer once(1);
  const int o = once.play(clip({0.2f, 0.4f, 0.6f, 0.8f}), 1, false);
  once.setPitch(o, 2.0f);
  const auto out = mix(once, 3, 1);
  EXPECT_NEAR(out[0], 0.2f, 1e-6f);
  EXPECT_NEAR(out[1], 0.6f, 1e-6f);
  EXPECT_NEAR(out[2], 0.0f, 1e-6f) << "a one-shot played at double speed ends in half the frames";
  EXPECT_FALSE(once.playing(o));
}
