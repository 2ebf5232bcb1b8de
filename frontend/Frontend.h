#pragma once
// The windowed game: an SDL2 window with OpenGL 3.3, input from the mouse, touch, keyboard,
// gamepad and accelerometer, sound through SDL audio, and screen captures.
#include <string>

namespace engine {
class World;
}

namespace frontend {

struct WindowOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  // With a file: run `frames` frames (at least 1) at a fixed 1/60 s, write the last one as a
  // PNG and return; works without a display through SDL's offscreen driver.
  std::string screenshot;
  // Without a screenshot: stop after this many frames (0: run until quit).
  int frames = 0;
  // The generated WAV files; empty: "sounds" beside the executable, else the build's.
  std::string soundsDir;
};

// The world is ready (kinds registered, catalogue read, first scene requested). Runs until quit; returns the exit code.
int runWindowed(engine::World& world, const WindowOptions& opts);

}  // namespace frontend
