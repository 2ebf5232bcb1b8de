#include "frontend/Mixer.h"

#include <algorithm>
#include <cmath>

namespace frontend {

int Mixer::play(std::shared_ptr<const Clip> clip, float volume, bool loop) {
  if (!clip || clip->frames() == 0 || (clip->channels != 1 && clip->channels != channels_)) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  const int id = next_++;
  voices_.push_back({id, std::move(clip), 0.0, std::max(volume, 0.0f), loop, 1.0f});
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

void Mixer::setPitch(int voice, float pitch) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& v : voices_)
    if (v.id == voice) v.pitch = std::clamp(pitch, 0.1f, 4.0f);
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
    const auto flen = static_cast<double>(len);
    const float gain = v.volume * master_;
    const bool mono = c.channels == 1;
    const auto cch = static_cast<std::size_t>(c.channels);
    for (std::size_t f = 0; f < frames; ++f) {
      if (v.pos >= flen) {
        if (!v.loop) break;
        v.pos = std::fmod(v.pos, flen);
      }
      float* dst = out + f * ch;
      const auto i0 = static_cast<std::size_t>(v.pos);
      if (v.pitch == 1.0f) {
        const float* src = c.samples.data() + i0 * cch;
        for (std::size_t k = 0; k < ch; ++k) dst[k] += (mono ? src[0] : src[k]) * gain;
        v.pos += 1;
        continue;
      }
      // Between two frames of the clip; a loop reads its first frame after its last.
      std::size_t i1 = i0 + 1;
      if (i1 >= len) i1 = v.loop ? 0 : i0;
      const auto w = static_cast<float>(v.pos - static_cast<double>(i0));
      const float* a = c.samples.data() + i0 * cch;
      const float* b = c.samples.data() + i1 * cch;
      for (std::size_t k = 0; k < ch; ++k) {
        const std::size_t s = mono ? 0 : k;
        dst[k] += (a[s] + (b[s] - a[s]) * w) * gain;
      }
      v.pos += v.pitch;
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.pos >= static_cast<double>(v.clip->frames()); });
  for (std::size_t i = 0; i < frames * ch; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace frontend
