#include "frontend/SdlAudio.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/Log.h"
#include "frontend/Assets.h"
#include "frontend/SoundSynth.h"

namespace frontend {

namespace {
SDL_AudioDeviceID openDevice(SDL_AudioSpec& have, void* self, void (*cb)(void*, Uint8*, int)) {
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = cb;
  want.userdata = self;
  return SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
}
#ifndef __EMSCRIPTEN__
// With no sound card, ALSA fills the terminal with lines about card 0 before it gives up.
// Sound servers need no card of their own, so those are still tried, and then the dummy.
bool noSoundCard() {
  std::ifstream cards("/proc/asound/cards");
  std::string first;
  if (!cards || !std::getline(cards, first)) return true;
  return first.find("no soundcards") != std::string::npos;
}
#endif

// A clip's bytes: the file, or the sound just made for it.
SDL_RWops* openClip(const std::string& file, [[maybe_unused]] const std::vector<unsigned char>& made) {
#ifdef __EMSCRIPTEN__
  if (!made.empty()) return SDL_RWFromConstMem(made.data(), static_cast<int>(made.size()));
#endif
  return SDL_RWFromFile(file.c_str(), "rb");
}

bool startAudio() {
#ifdef __EMSCRIPTEN__
  // The browser's own sound (Web Audio); it has no /proc to look for a card in. The page
  // resumes it on the first tap or key, since browsers start it silent until then.
  return SDL_AudioInit("emscripten") == 0;
#else
  if (std::getenv("SDL_AUDIODRIVER") != nullptr || !noSoundCard()) return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  for (const char* driver : {"pipewire", "pulseaudio"}) {
    if (SDL_AudioInit(driver) == 0) return true;
  }
  SDL_SetError("no sound card, and no sound server answered");
  return false;
#endif
}
}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(const std::string& soundsDir, std::string& note) {
  std::unique_ptr<SdlAudio> a(new SdlAudio);
  a->dir_ = soundsDir;
  SDL_AudioSpec have;
  SDL_zero(have);
  SDL_AudioDeviceID dev = 0;
  if (startAudio()) dev = openDevice(have, a.get(), &SdlAudio::fill);
  std::string first = SDL_GetError();
  if (dev == 0) {
    // No sound card (a build machine, a container): the dummy driver keeps the clock going.
    SDL_AudioQuit();
    if (SDL_AudioInit("dummy") == 0) dev = openDevice(have, a.get(), &SdlAudio::fill);
    if (dev == 0) {
      note = "no audio device (" + first + "; dummy: " + SDL_GetError() + ")";
      return nullptr;
    }
    note = "no audio device (" + first + "), playing to SDL's dummy driver";
  } else {
    note = std::string("audio on ") + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + ", " +
           std::to_string(have.freq) + " Hz";
  }
  a->device_ = dev;
  a->rate_ = have.freq;
  a->channels_ = have.channels;
  a->mixer_ = std::make_unique<Mixer>(have.channels);
  SDL_PauseAudioDevice(dev, 0);
  return a;
}

SdlAudio::~SdlAudio() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::fill(void* self, unsigned char* stream, int bytes) {
  auto* a = static_cast<SdlAudio*>(self);
  const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * static_cast<std::size_t>(a->channels_));
  // The device was opened for 32-bit float samples; SDL hands the buffer over as bytes.
  // cppcheck-suppress invalidPointerCast
  a->mixer_->mix(reinterpret_cast<float*>(stream), frames);
}

std::shared_ptr<const Clip> SdlAudio::load(const std::string& name) {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  std::shared_ptr<Clip> clip;
  auto file = findAsset(dir_, name, {".wav", ""});
  SDL_AudioSpec wav;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  std::vector<unsigned char> made;
#ifdef __EMSCRIPTEN__
  // The page does not download the game's own sounds: each is made the first time it plays.
  if (!file && safeAssetName(name)) {
    made = synthesiseWav(name);
    if (!made.empty()) file = "(made) " + name;
  }
#endif
  if (!safeAssetName(name)) {
    engine::Log::Warning("sound name \"" + name + "\" is not a plain clip name; refused");
  } else if (!file) {
    engine::Log::Warning("sound \"" + name + "\" is not in " + (dir_.empty() ? "(no sounds folder)" : dir_));
  } else if (SDL_LoadWAV_RW(openClip(*file, made), 1, &wav, &buf, &len) == nullptr) {
    engine::Log::Warning("sound " + *file + " cannot be read: " + SDL_GetError());
  } else {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, static_cast<Uint8>(channels_),
                          rate_) < 0) {
      engine::Log::Warning("sound " + *file + " has a format that cannot be converted: " + SDL_GetError());
    } else {
      // The conversion wants room for its largest stage, many times the clip (music is
      // megabytes): left unfilled, since clearing it first costs more than converting.
      std::unique_ptr<Uint8[]> work(new Uint8[static_cast<std::size_t>(len) * static_cast<std::size_t>(cvt.len_mult)]);
      std::memcpy(work.get(), buf, len);
      cvt.buf = work.get();
      cvt.len = static_cast<int>(len);
      if (SDL_ConvertAudio(&cvt) == 0) {
        clip = std::make_shared<Clip>();
        clip->channels = channels_;
        clip->samples.resize(static_cast<std::size_t>(cvt.len_cvt) / sizeof(float));
        std::memcpy(clip->samples.data(), work.get(), clip->samples.size() * sizeof(float));
      }
    }
    SDL_FreeWAV(buf);
  }
  // A missing clip is remembered too, so that the warning comes once.
  cache_[name] = clip;
  return clip;
}

int SdlAudio::play(const std::string& clip, float volume, bool loop) {
  noteStarted(clip);
  return mixer_->play(load(clip), volume, loop);
}

void SdlAudio::stop(int voice) { mixer_->stop(voice); }
void SdlAudio::setVolume(int voice, float volume) { mixer_->setVolume(voice, volume); }
void SdlAudio::setPitch(int voice, float pitch) { mixer_->setPitch(voice, pitch); }
bool SdlAudio::playing(int voice) const { return mixer_->playing(voice); }

}  // namespace frontend
