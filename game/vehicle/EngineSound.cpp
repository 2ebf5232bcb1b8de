#include "game/vehicle/EngineSound.h"

#include <algorithm>
#include <cmath>

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"

namespace game {

void EngineSound::Update() {
  if (!engine) return;
  const bool frozen = time().timeScale <= 0;
  const float speed = frozen ? 0.0f : std::abs(store().GetFloat("BusSpeed"));
  // With the default values, speed 20 gives 0.7 + 0.045 * 20 = 1.6.
  const float target = std::min(maxPitch, idlePitch + pitchPerSpeed * speed);
  // An engine spins up and down over a moment; the first frame starts where it should be.
  const float ease = pitch_ <= 0 ? 1.0f : std::min(1.0f, time().unscaledDeltaTime * 4.0f);
  // A frame of 0.02 seconds closes 8% of the gap; unscaled time keeps this going while frozen.
  pitch_ += (target - pitch_) * ease;
  engine->setPitch(pitch_);
  const float share = fullSpeed > 0 ? std::clamp(speed / fullSpeed, 0.0f, 1.0f) : 0.0f;
  engine->setVolume(frozen ? idleVolume * 0.5f : idleVolume + (fullVolume - idleVolume) * share);

  // Frozen speed reads as 0, so going on would mistake a pause for a stop.
  if (frozen) return;
  peakSpeed_ = std::max(peakSpeed_, speed);
  if (speed < 0.3f) {
    if (peakSpeed_ > 2.0f && brake) brake->Play();
    // Clearing the peak keeps the brake from sounding again while the bus stands.
    peakSpeed_ = 0;
  }
}

void EngineSound::describe(engine::Kind<EngineSound>& k) {
  using E = EngineSound;
  k.field("engine", &E::engine)
      .field("brake", &E::brake)
      .field("idlePitch", &E::idlePitch)
      .field("pitchPerSpeed", &E::pitchPerSpeed)
      .field("maxPitch", &E::maxPitch)
      .field("idleVolume", &E::idleVolume)
      .field("fullVolume", &E::fullVolume)
      .field("fullSpeed", &E::fullSpeed)
      .state("currentPitch", &E::pitch_);
}

}  // namespace game
