#include "frontend/SoundSynth.h"

// The game's sounds, made from sine waves, plucks and filtered noise with a fixed seed, so
// that every run produces the same bytes. Loops are written into a circular buffer: a note's
// tail that runs past the end lands at the start, so the seam cannot click.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<double>;

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

struct Rng {
  std::uint32_t s = 0x1234567u;
  double next() {  // -1..1
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<double>(s) / 2147483648.0 - 1.0;
  }
};

std::size_t samples(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

// Adds `value(t)` for t in [0, duration) at `start`; in a loop the tail wraps to the front.
template <class F>
void add(Buffer& b, double start, double duration, bool loop, F value) {
  const std::size_t s0 = samples(start);
  const std::size_t n = samples(duration);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t at = s0 + i;
    if (at >= b.size()) {
      if (!loop) break;
      at %= b.size();
    }
    b[at] += value(static_cast<double>(i) / kRate);
  }
}

// A struck tone: quick attack, exponential decay, a little of the octave for brightness.
void pluck(Buffer& b, double start, double note, double amp, double decay, bool loop, double length = -1) {
  const double f = midiHz(note);
  const double dur = length > 0 ? length : decay * 6;
  add(b, start, dur, loop, [=](double t) {
    const double env = std::min(1.0, t / 0.004) * std::exp(-t / decay) * std::min(1.0, (dur - t) / 0.01);
    return amp * env * (std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t) + 0.08 * std::sin(6 * kPi * f * t));
  });
}

// A soft sustained tone with slow attack and release.
void pad(Buffer& b, double start, double dur, double note, double amp, bool loop) {
  const double f = midiHz(note);
  add(b, start, dur, loop, [=](double t) {
    const double env = std::min(1.0, t / 0.25) * std::min(1.0, std::max(0.0, (dur - t) / 0.35));
    const double vib = 1 + 0.002 * std::sin(2 * kPi * 5 * t);
    return amp * env *
           (std::sin(2 * kPi * f * vib * t) + 0.25 * std::sin(4 * kPi * f * t) +
            0.1 * std::sin(2 * kPi * f * 1.003 * t));
  });
}

void kick(Buffer& b, double start, double amp, bool loop) {
  add(b, start, 0.25, loop, [=](double t) {
    const double f = 50 + 70 * std::exp(-t / 0.03);
    return amp * std::exp(-t / 0.08) * std::sin(2 * kPi * f * t);
  });
}

void hat(Buffer& b, double start, double amp, bool loop, Rng& rng) {
  double prev = 0;
  add(b, start, 0.05, loop, [&, amp](double t) {
    const double n = rng.next();
    const double hp = n - prev;  // a first difference keeps only the hiss
    prev = n;
    return amp * std::exp(-t / 0.012) * hp;
  });
}

void normalise(Buffer& b, double peak) {
  double m = 0;
  for (double v : b) m = std::max(m, std::abs(v));
  if (m > 0)
    for (double& v : b) v *= peak / m;
}

std::vector<unsigned char> wavBytes(const Buffer& b) {
  std::vector<unsigned char> out;
  out.reserve(44 + b.size() * 2);
  auto put = [&](const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
  };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8));
  };
  const auto bytes = static_cast<std::uint32_t>(b.size() * 2);
  put("RIFF");
  u32(36 + bytes);
  put("WAVE");
  put("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  put("data");
  u32(bytes);
  for (double v : b) {
    const auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    u16(static_cast<std::uint16_t>(s));
  }
  return out;
}

Buffer click() {
  Buffer b(samples(0.07), 0.0);
  Rng rng;
  add(b, 0, 0.07, false, [&](double t) {
    const double f = 900 + 900 * std::exp(-t / 0.01);
    return std::exp(-t / 0.012) * (std::sin(2 * kPi * f * t) + 0.15 * rng.next() * std::exp(-t / 0.002));
  });
  normalise(b, 0.7);
  return b;
}

Buffer levelComplete() {
  Buffer b(samples(2.2), 0.0);
  const double notes[] = {72, 76, 79, 84};  // C E G C
  for (int i = 0; i < 4; ++i) pluck(b, 0.11 * i, notes[i], 0.5, 0.18, false);
  for (double n : {72.0, 76.0, 79.0, 84.0}) pluck(b, 0.5, n, 0.35, 0.5, false, 1.65);
  pad(b, 0.5, 1.6, 60, 0.25, false);
  normalise(b, 0.8);
  return b;
}

Buffer levelFail() {
  Buffer b(samples(1.9), 0.0);
  // The falling "wah, wah, wah, waaah", with vibrato on the last note.
  const double notes[] = {67, 66, 65, 64};
  const double starts[] = {0.0, 0.3, 0.6, 0.9};
  for (int i = 0; i < 4; ++i) {
    const double dur = i == 3 ? 0.95 : 0.28;
    const double f = midiHz(notes[i]) / 2;
    add(b, starts[i], dur, false, [=](double t) {
      const double env = std::min(1.0, t / 0.03) * std::min(1.0, (dur - t) / 0.08);
      const double vib = i == 3 ? 1 + 0.015 * std::sin(2 * kPi * 6 * t) : 1;
      double v = 0;
      for (int h = 1; h <= 6; ++h) v += std::sin(2 * kPi * f * vib * h * t) / (h * h * 0.6 + 0.4);
      return 0.4 * env * v;
    });
  }
  normalise(b, 0.6);
  return b;
}

// Two seconds, every partial a whole number of cycles long, so the loop is seamless.
Buffer engineHum() {
  const std::size_t n = samples(2.0);
  Buffer b(n, 0.0);
  const double f = 45;  // 90 cycles in the loop
  Rng rng;
  Buffer noise(n);
  for (double& v : noise) v = rng.next();
  // Low-passed noise for the rumble: run the filter twice round so it starts settled.
  Buffer rumble(n, 0.0);
  double lp = 0;
  for (std::size_t i = 0; i < 2 * n; ++i) {
    lp += (noise[i % n] - lp) * 0.02;
    if (i >= n) rumble[i - n] = lp;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double firing = 1 + 0.25 * std::sin(2 * kPi * 22.5 * t);
    double v = 0;
    const double amps[] = {1.0, 0.55, 0.35, 0.2, 0.12, 0.06};
    for (int h = 1; h <= 6; ++h) v += amps[h - 1] * std::sin(2 * kPi * f * h * t + h * 0.7);
    b[i] = v * firing * 0.3 + rumble[i] * 2.5;
  }
  normalise(b, 0.7);
  return b;
}

// Eight seconds at 120 beats a minute: C, G, Am, F with a pad, a bass and a bell tune.
Buffer menuMusic() {
  Buffer b(samples(8.0), 0.0);
  const double beat = 0.5;
  const double chords[4][3] = {{60, 64, 67}, {59, 62, 67}, {57, 60, 64}, {57, 60, 65}};
  const double roots[4] = {48, 43, 45, 41};
  for (int bar = 0; bar < 4; ++bar) {
    const double t0 = bar * 4 * beat;
    for (double n : chords[bar]) pad(b, t0, 4 * beat + 0.3, n, 0.12, true);
    pluck(b, t0, roots[bar], 0.35, 0.35, true);
    pluck(b, t0 + 2 * beat, roots[bar] + 12, 0.25, 0.3, true);
  }
  const int tune[32] = {76, 0, 79, 0, 81, 79, 76, 74, 74, 0, 79, 0, 78, 76, 74, 0,
                        72, 0, 76, 0, 79, 76, 72, 71, 69, 0, 72, 0, 77, 76, 72, 0};
  for (int i = 0; i < 32; ++i)
    if (tune[i] != 0) pluck(b, i * beat / 2, tune[i], 0.22, 0.25, true);
  normalise(b, 0.6);
  return b;
}

// Eight seconds at 120 beats a minute: Am, F, C, G with a driving bass, drums and a riff.
Buffer gameplayMusic() {
  Buffer b(samples(8.0), 0.0);
  Rng rng;
  const double beat = 0.5;
  const double roots[4] = {45, 41, 48, 43};
  const double chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
  for (int bar = 0; bar < 4; ++bar) {
    const double t0 = bar * 4 * beat;
    for (int e = 0; e < 8; ++e) pluck(b, t0 + e * beat / 2, roots[bar] + (e % 2 == 1 ? 12 : 0), 0.28, 0.12, true, 0.24);
    for (double n : chords[bar]) pad(b, t0, 4 * beat + 0.2, n, 0.07, true);
    for (int k = 0; k < 4; ++k) {
      kick(b, t0 + k * beat, 0.55, true);
      hat(b, t0 + k * beat + beat / 2, 0.12, true, rng);
    }
  }
  const int riff[16] = {69, 72, 76, 72, 77, 76, 72, 69, 67, 71, 74, 71, 67, 74, 71, 67};
  for (int i = 0; i < 16; ++i) pluck(b, i * beat, riff[i] + 12, 0.14, 0.15, true);
  normalise(b, 0.65);
  return b;
}

// Two reedy tones a minor third apart, as a bus horn sounds, with a soft start and end.
Buffer horn() {
  const double len = 0.6;
  Buffer b(samples(len), 0.0);
  for (double f : {311.0, 370.0})
    add(b, 0, len, false, [=](double t) {
      const double env = std::min(1.0, t / 0.02) * std::min(1.0, (len - t) / 0.06);
      double v = 0;
      for (int h = 1; h <= 7; ++h) v += std::sin(2 * kPi * f * h * t) / (h * 0.8 + 0.2);
      return 0.22 * env * std::tanh(1.5 * v);
    });
  normalise(b, 0.8);
  return b;
}

// Band-passed noise that swells and fades: compressed air escaping.
Buffer airHiss(double len, double attack, double brightness, std::uint32_t seed) {
  Buffer b(samples(len), 0.0);
  Rng rng;
  rng.s = seed;
  double lp = 0;
  double lp2 = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double n = rng.next();
    lp += (n - lp) * brightness;
    lp2 += (lp - lp2) * 0.05;
    const double env = std::min(1.0, t / attack) * std::exp(-t * 3.0 / len);
    b[i] = (lp - lp2) * env;
  }
  return b;
}

Buffer door() {
  Buffer b = airHiss(0.9, 0.03, 0.5, 0xD0072u);
  // The leaves meet the frame at the end of their swing.
  add(b, 0.62, 0.2, false, [](double t) { return 0.5 * std::exp(-t * 30) * std::sin(2 * kPi * 70 * t); });
  normalise(b, 0.7);
  return b;
}

Buffer brake() {
  Buffer b = airHiss(1.1, 0.01, 0.7, 0xB4A7Eu);
  normalise(b, 0.55);
  return b;
}

struct Sound {
  const char* name;
  Buffer (*make)();
};
constexpr Sound kSounds[] = {
    {"click", click},         {"levelcomplete", levelComplete}, {"levelfail", levelFail}, {"engine", engineHum},
    {"menumusic", menuMusic}, {"gameplaymusic", gameplayMusic}, {"horn", horn},           {"door", door},
    {"brake", brake}};

}  // namespace

const std::vector<std::string>& synthesisedSoundNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Sound& s : kSounds) n.emplace_back(s.name);
    return n;
  }();
  return names;
}

std::vector<unsigned char> synthesiseWav(const std::string& name) {
  for (const Sound& s : kSounds)
    if (name == s.name) return wavBytes(s.make());
  return {};
}

}  // namespace frontend
