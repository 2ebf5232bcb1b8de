#pragma once
// Audio sources and the backend that plays them. Without a sound device the silent
// backend keeps the bookkeeping so that the game behaves the same.
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts a voice; returns its id (0 when the clip cannot be played).
  virtual int play(const std::string& clip, float volume, bool loop) = 0;
  virtual void stop(int voice) = 0;
  virtual void setVolume(int voice, float volume) = 0;
  // Playback speed, 1 as recorded; 2 plays an octave up in half the time.
  virtual void setPitch(int /*voice*/, float /*pitch*/) {}
  virtual bool playing(int voice) const = 0;
  // The clips started lately, oldest first, for tests: the order in which sounds were asked
  // for. Only the last few hundred are kept, so that a long session does not grow with it.
  std::vector<std::string> started;
  static constexpr std::size_t kStartedKept = 256;

 protected:
  void noteStarted(const std::string& clip);
};

// Keeps voices "playing" until stopped. Nobody stops a one-shot, so only the latest few
// sounds that do not loop count as still playing; a loop plays until it is stopped.
class SilentAudio : public AudioBackend {
 public:
  int play(const std::string& clip, float volume, bool loop) override;
  void stop(int voice) override;
  void setVolume(int, float) override {}
  bool playing(int voice) const override;
  std::size_t voices() const { return voices_.size(); }
  static constexpr std::size_t kShortVoicesKept = 64;

 private:
  std::unordered_map<int, bool> voices_;  // voice -> loops
  std::deque<int> shortVoices_;           // the sounds that end by themselves, oldest first
  int next_ = 1;
};

class AudioSource : public Component {
 public:
  std::string clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;
  float pitch = 1;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Play();
  void Stop();
  void PlayOneShot(const std::string& oneShotClip, float volumeScale = 1);
  bool isPlaying() const;
  void setVolume(float v);
  void setPitch(float p);
  static void describe(Kind<AudioSource>& k);

 private:
  int voice_ = 0;
};

}  // namespace engine
