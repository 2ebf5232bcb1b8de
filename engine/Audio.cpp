#include "engine/Audio.h"

#include "engine/World.h"

namespace engine {

int SilentAudio::play(const std::string& clip, float, bool loop) {
  started.push_back(clip);
  const int id = next_++;
  voices_[id] = loop;
  return id;
}

void SilentAudio::stop(int voice) { voices_.erase(voice); }

bool SilentAudio::playing(int voice) const { return voices_.count(voice) != 0; }

// As in the engines the scenes come from, a source set to play on awake starts whenever it
// becomes enabled: an authored-off source that a script switches on plays then.
void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Play() {
  Stop();
  if (clip.empty()) return;
  voice_ = world().audio().play(clip, mute ? 0 : volume, loop);
  if (voice_ != 0 && pitch != 1) world().audio().setPitch(voice_, pitch);
}

void AudioSource::Stop() {
  if (voice_ != 0) world().audio().stop(voice_);
  voice_ = 0;
}

void AudioSource::PlayOneShot(const std::string& oneShotClip, float volumeScale) {
  if (!oneShotClip.empty()) world().audio().play(oneShotClip, mute ? 0 : volume * volumeScale, false);
}

bool AudioSource::isPlaying() const { return voice_ != 0 && world().audio().playing(voice_); }

void AudioSource::setVolume(float v) {
  volume = v;
  if (voice_ != 0) world().audio().setVolume(voice_, mute ? 0 : v);
}

void AudioSource::setPitch(float p) {
  pitch = p;
  if (voice_ != 0) world().audio().setPitch(voice_, p);
}

void AudioSource::describe(Kind<AudioSource>& k) {
  k.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("mute", &AudioSource::mute)
      .field("pitch", &AudioSource::pitch)
      .op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop);
}

}  // namespace engine
