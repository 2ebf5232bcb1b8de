// The silent backend's bookkeeping over a long session: a one-shot is never stopped by
// anyone, and the list of started clips is only for checks, so neither may grow with play.
#include <gtest/gtest.h>

#include <string>

#include "engine/Audio.h"

namespace {

TEST(SilentAudio, ALongSessionKeepsOnlyTheLatestSoundsAndEveryLoop) {
  engine::SilentAudio audio;
  const int music = audio.play("music", 1, true);
  int lastClick = 0, firstClick = 0;
  for (int i = 0; i < 100000; ++i) {
    lastClick = audio.play("click" + std::to_string(i % 7), 1, false);
    if (i == 0) firstClick = lastClick;
  }
  EXPECT_TRUE(audio.playing(music)) << "a loop plays until it is stopped";
  EXPECT_TRUE(audio.playing(lastClick));
  EXPECT_FALSE(audio.playing(firstClick)) << "long over";
  EXPECT_LE(audio.voices(), engine::SilentAudio::kShortVoicesKept + 1);
  EXPECT_LE(audio.started.size(), 2 * engine::AudioBackend::kStartedKept);
  EXPECT_GE(audio.started.size(), engine::AudioBackend::kStartedKept);
  EXPECT_EQ(audio.started.back(), "click" + std::to_string(99999 % 7)) << "newest last";
  audio.stop(lastClick);
  audio.stop(music);
  EXPECT_FALSE(audio.playing(lastClick));
  EXPECT_FALSE(audio.playing(music));
}

}  // namespace
