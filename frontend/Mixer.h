#pragma once
// The software mixer behind the SDL audio backend: looping and one-shot voices, each with
// its own volume, summed into one interleaved float buffer. Thread-safe: the game thread
// starts and stops voices while the audio thread mixes.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace frontend {

struct Clip {
  std::vector<float> samples;  // interleaved, `channels` per frame
  int channels = 1;
  std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

class Mixer {
 public:
  // `channels` of the output; a mono clip plays on every channel, a clip with as many
  // channels as the output plays channel to channel.
  explicit Mixer(int channels = 2) : channels_(channels) {}

  // A voice id, or 0 when the clip is empty or its channels do not fit the output.
  int play(std::shared_ptr<const Clip> clip, float volume, bool loop);
  void stop(int voice);
  void setVolume(int voice, float volume);
  // Playback speed of a voice, 0.1..4; the clip is read at that rate with linear steps.
  void setPitch(int voice, float pitch);
  bool playing(int voice) const;
  std::size_t voices() const;

  // Writes `frames` frames: the sum of the voices, each times its volume and the master
  // volume, held within -1..1. One-shot voices end after their last frame.
  void mix(float* out, std::size_t frames);
  void setMasterVolume(float v);

 private:
  struct Voice {
    int id;
    std::shared_ptr<const Clip> clip;
    double pos;
    float volume;
    bool loop;
    float pitch = 1;
  };
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  int channels_;
  int next_ = 1;
  float master_ = 1;
};

}  // namespace frontend
