// Synthesises the game's sounds as 16-bit mono WAV files:
//   gensounds OUTPUT_DIR
// click, levelcomplete, levelfail, engine (a hum loop), menumusic and gameplaymusic (loops),
// horn (a two-tone bus horn), door (the pneumatic door: a hiss and a thud) and brake (the
// air brake's release when the bus comes to a stop). The sounds themselves are made by
// frontend/SoundSynth.cpp, which the browser build runs in the game.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/SoundSynth.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gensounds OUTPUT_DIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path dir = argv[1];
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "gensounds: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  for (const std::string& name : frontend::synthesisedSoundNames()) {
    const fs::path file = dir / (name + ".wav");
    const auto bytes = frontend::synthesiseWav(name);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "gensounds: cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  return 0;
}
