#pragma once
// The driven bus's engine as the player hears it: the hum's pitch and loudness climb with
// the speed stored under "BusSpeed", and the air brakes sigh when the bus comes to a stop.
// While the level is frozen (a dialog, the pause menu) the engine idles quietly.
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class EngineSound : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> engine;
  engine::Ref<engine::AudioSource> brake;  // optional
  float idlePitch = 0.7f;
  float pitchPerSpeed = 0.045f;  // per m/s
  float maxPitch = 2.1f;
  float idleVolume = 0.3f;
  float fullVolume = 0.6f;
  float fullSpeed = 25;  // m/s at which the hum is loudest

  void Update() override;
  float currentPitch() const { return pitch_; }
  static void describe(engine::Kind<EngineSound>& k);

 private:
  float pitch_ = 0;
  float peakSpeed_ = 0;  // since the bus last stood still
};

}  // namespace game
