#include "engine/Audio.h"

#include <algorithm>

#include "engine/Registry.h"
#include "engine/World.h"

namespace engine {

void AudioBackend::noteStarted(const std::string& clip) {
  // Dropped in halves, so that a note costs no more than a push on average.
  if (started.size() >= 2 * kStartedKept)
    started.erase(started.begin(), started.begin() + static_cast<std::ptrdiff_t>(started.size() - kStartedKept));
  // With 256 kept, the 513th note finds 512 entries, drops the oldest 256 and leaves 257.
  started.push_back(clip);
}

int SilentAudio::play(const std::string& clip, float, bool loop) {
  noteStarted(clip);
  // Ids start at 1, because 0 means no voice.
  const int id = next_++;
  voices_[id] = loop;
  if (!loop) {
    shortVoices_.push_back(id);
    // The 65th short sound pushes out the oldest, which from then on reads as not playing. Loops
    // never enter this queue.
    if (shortVoices_.size() > kShortVoicesKept) {
      voices_.erase(shortVoices_.front());
      shortVoices_.pop_front();
    }
  }
  return id;
}

void SilentAudio::stop(int voice) {
  const auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  // A short voice must leave the queue too, or its dead id would use up one of the 64 places.
  // Unknown or already dropped ids are ignored above.
  if (!it->second) {
    const auto q = std::find(shortVoices_.begin(), shortVoices_.end(), voice);
    if (q != shortVoices_.end()) shortVoices_.erase(q);
  }
  voices_.erase(it);
}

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
  // A muted source still starts its voice, at volume 0, so setVolume can make it heard once `mute`
  // is off.
  voice_ = world().audio().play(clip, mute ? 0 : volume, loop);
  if (voice_ != 0 && pitch != 1) world().audio().setPitch(voice_, pitch);
}

void AudioSource::Stop() {
  if (voice_ != 0) world().audio().stop(voice_);
  voice_ = 0;
}

// The id is not kept, so one-shots can overlap, and Stop, setVolume and setPitch do not reach
// them. Volume 0.5 with scale 0.5 plays at 0.25.
void AudioSource::PlayOneShot(const std::string& oneShotClip, float volumeScale) {
  if (!oneShotClip.empty()) world().audio().play(oneShotClip, mute ? 0 : volume * volumeScale, false);
}

// `voice_` stays set after a sound ends by itself, so the backend has to be asked.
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
