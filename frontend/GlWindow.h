#pragma once
// The SDL2 window and its OpenGL 3.3 core context.
#include <functional>
#include <memory>
#include <string>
#include <thread>

struct SDL_Window;

namespace frontend {

struct WindowSetup {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool hidden = false;  // screenshot runs and benchmarks draw without showing anything
  std::string title = "Bus Driver";
};

class GlWindow {
 public:
  // Opens the window with a current context; null with `error` set when no OpenGL 3.3
  // core context can be made.
  static std::unique_ptr<GlWindow> open(const WindowSetup& setup, std::string& error);
  // Starts loading the GL library and its driver on a worker, so that the first window finds
  // them loaded; call it as early as a windowed start is known. Does nothing where it cannot
  // tell what the window will load.
  static void preloadDriver();
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  SDL_Window* sdl() const { return window_; }
  // The size in pixels of what we draw into.
  void drawableSize(int& w, int& h) const;
  void toggleFullscreen();
  void swap();
  // Whether swapping waits for the display; when not, the loop paces itself.
  bool vsync() const { return vsync_; }
  // The display's refresh rate, 60 when it is not known.
  int refreshRate() const;
  std::string glVersion() const;

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool vsync_ = false;
};

// Work that needs no window (the game's set-up and its level) run on a worker while the
// window, its context and the renderer are made: neither needs the other. At once, in the
// constructor, where there are no threads. The work makes no SDL or GL call; what it builds
// is the caller's after join(), which the destructor does too.
class Alongside {
 public:
  explicit Alongside(std::function<void()> work);
  ~Alongside() { join(); }
  Alongside(const Alongside&) = delete;
  Alongside& operator=(const Alongside&) = delete;
  void join();

 private:
  std::thread thread_;
};

}  // namespace frontend
