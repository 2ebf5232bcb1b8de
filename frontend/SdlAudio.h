#pragma once
// The engine's audio backend on an SDL audio device: WAV clips by name from the sounds
// folder (cached, converted once to the device's format) played through the Mixer.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Audio.h"
#include "frontend/Mixer.h"

namespace frontend {

class SdlAudio : public engine::AudioBackend {
 public:
  // Opens the default device; when that fails, SDL's dummy driver (so that timing and voice
  // bookkeeping match a real device). Null when neither opens; `note` says what was used.
  static std::unique_ptr<SdlAudio> open(const std::string& soundsDir, std::string& note);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  int play(const std::string& clip, float volume, bool loop) override;
  void stop(int voice) override;
  void setVolume(int voice, float volume) override;
  void setPitch(int voice, float pitch) override;
  bool playing(int voice) const override;
  // What the device plays; a capture can mix from it too.
  Mixer& mixer() { return *mixer_; }
  int rate() const { return rate_; }
  int channels() const { return channels_; }

 private:
  SdlAudio() = default;
  std::shared_ptr<const Clip> load(const std::string& name);
  static void fill(void* self, unsigned char* stream, int bytes);

  unsigned device_ = 0;
  int rate_ = 48000;
  int channels_ = 2;
  std::unique_ptr<Mixer> mixer_;
  std::string dir_;
  std::unordered_map<std::string, std::shared_ptr<const Clip>> cache_;  // null: not found
};

}  // namespace frontend
