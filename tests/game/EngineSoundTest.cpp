// The engine heard in the windowed game: the mixer's own output, captured while the bus
// stands and while it drives, has its hum's period shortened by the speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/Audio.h"
#include "engine/SettingsStore.h"
#include "frontend/SdlAudio.h"
#include "game/vehicle/VehicleStandardInput.h"
#include "tests/RealScenesFixture.h"

namespace {

// The lag, within the hum's range, at which the captured signal best matches itself.
double period(const std::vector<float>& stereo, int channels, int rate) {
  std::vector<double> x;
  for (std::size_t i = 0; i < stereo.size(); i += static_cast<std::size_t>(channels)) x.push_back(stereo[i]);
  const auto lo = static_cast<std::size_t>(rate / 120);
  const auto hi = static_cast<std::size_t>(rate / 20);
  std::vector<double> score(hi + 2, 0.0);
  for (std::size_t lag = lo; lag <= hi + 1; ++lag) {
    double sum = 0, e = 0;
    for (std::size_t i = 0; i + lag < x.size(); ++i) {
      sum += x[i] * x[i + lag];
      e += x[i + lag] * x[i + lag] + x[i] * x[i];
    }
    score[lag] = e > 0 ? 2 * sum / e : 0;
  }
  const double top = *std::max_element(score.begin() + static_cast<std::ptrdiff_t>(lo), score.end());
  // Whole multiples of the period match as well: the first strong peak is the period.
  std::size_t best = lo;
  for (std::size_t lag = lo + 1; lag <= hi; ++lag)
    if (score[lag] >= 0.85 * top && score[lag] >= score[lag - 1] && score[lag] >= score[lag + 1]) {
      best = lag;
      break;
    }
  return static_cast<double>(best) / rate;
}

class EngineSoundHeard : public RealScenesFixture {};

TEST_F(EngineSoundHeard, HumRisesWithTheSpeed) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string note;
  auto owned = frontend::SdlAudio::open(BUSGAME_TEST_SOUNDS, note);
  ASSERT_TRUE(owned) << note;
  frontend::SdlAudio& audio = *owned;
  world.setAudio(std::move(owned));
  world.store().SetInt("SelectedMode", 1);
  load("GamePlay");
  // Only the engine: the music and the effects keep quiet for the measurement.
  for (engine::AudioSource* a : world.findObjectsOfType<engine::AudioSource>())
    if (a->gameObject().name != "GPSound") a->setVolume(0);
  auto capture = [&] {
    std::vector<float> buf(static_cast<std::size_t>(audio.rate() / 4) * static_cast<std::size_t>(audio.channels()));
    audio.mixer().mix(buf.data(), buf.size() / static_cast<std::size_t>(audio.channels()));
    return period(buf, audio.channels(), audio.rate());
  };
  world.time().timeScale = 1;
  for (int i = 0; i < 30; ++i) world.frame(kDt);
  const double standing = capture();
  auto* adapter = world.findObjectOfType<game::VehicleStandardInput>();
  ASSERT_NE(adapter, nullptr);
  adapter->SetRaceInput(1);
  for (int i = 0; i < 600; ++i) world.frame(kDt);
  const float speed = std::abs(world.store().GetFloat("BusSpeed"));
  ASSERT_GT(speed, 10.0f);
  auto* engineSound = world.findPath("GPSound")->GetComponent<engine::AudioSource>();
  ASSERT_GT(engineSound->pitch, 1.0f) << "the engine source itself";
  const double driving = capture();
  // 0.7 at a standstill; 0.7 + 0.045 per m/s on the move.
  const double expected = (0.7 + 0.045 * speed) / 0.7;
  EXPECT_NEAR(standing / driving, expected, expected * 0.12)
      << "standing " << standing * 1000 << " ms, at " << speed << " m/s " << driving * 1000 << " ms";
  for (engine::AudioSource* a : world.findObjectsOfType<engine::AudioSource>()) a->Stop();
  world.setAudio(std::make_unique<engine::SilentAudio>());
}

}  // namespace
