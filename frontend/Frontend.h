#pragma once
// The windowed game: an SDL2 window with OpenGL 3.3, input from the mouse, touch, keyboard,
// gamepad and accelerometer, sound through SDL audio, and screen captures.
#include <functional>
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
  // The 3D scene's render scale: below 0 the player's choice from the store (automatic when
  // none is made; a capture run draws at 1), 0 automatic, else that share of the pixels.
  float renderScale = -1;
  // A CSV line per buffer swap (time, CPU time of each thread, peak memory); empty: none.
  std::string frameLog;
  // The game's own set-up and its first scene's load: run on a worker while the window and
  // its context open, joined before anything else touches the world. False stops the start.
  // Sound is on by then, so that what plays on load is heard.
  std::function<bool()> prepare;
};

// The world is ready (kinds registered, catalogue read, first scene requested), or `prepare`
// makes it so. Runs until quit; returns the exit code.
int runWindowed(engine::World& world, const WindowOptions& opts);

}  // namespace frontend
