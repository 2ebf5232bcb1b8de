#include "render/Mixer.h"

#include <algorithm>

namespace frontend {

int Mixer::play(std::shared_ptr<const Clip> clip, float volume, bool loop) {
  if (!clip || clip->frames() == 0 || (clip->channels != 1 && clip->channels != channels_)) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  const int id = next_++;
  voices_.push_back({id, std::move(clip), 0, std::max(volume, 0.0f), loop});
  return id;
}

void Mixer::stop(int voice) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void Mixer::setVolume(int voice, float volume) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& v : voices_)
    if (v.id == voice) v.volume = std::max(volume, 0.0f);
}

bool Mixer::playing(int voice) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

std::size_t Mixer::voices() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return voices_.size();
}

void Mixer::setMasterVolume(float v) {
  std::lock_guard<std::mutex> lock(mutex_);
  master_ = std::max(v, 0.0f);
}

void Mixer::mix(float* out, std::size_t frames) {
  const auto ch = static_cast<std::size_t>(channels_);
  std::fill(out, out + frames * ch, 0.0f);
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& v : voices_) {
    const Clip& c = *v.clip;
    const std::size_t len = c.frames();
    const float gain = v.volume * master_;
    const bool mono = c.channels == 1;
    for (std::size_t f = 0; f < frames; ++f) {
      if (v.pos >= len) {
        if (!v.loop) break;
        v.pos = 0;
      }
      const float* src = c.samples.data() + v.pos * static_cast<std::size_t>(c.channels);
      float* dst = out + f * ch;
      for (std::size_t k = 0; k < ch; ++k) dst[k] += (mono ? src[0] : src[k]) * gain;
      ++v.pos;
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.pos >= v.clip->frames(); });
  for (std::size_t i = 0; i < frames * ch; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace frontend
