#include "frontend/GlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include "frontend/Gl.h"

namespace frontend {

namespace {
const char* const kNoDisplayHint = "; without a display, run under xvfb-run -a -s \"-screen 0 1280x720x24\"";

bool haveDisplay() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#endif
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}
}  // namespace

std::unique_ptr<GlWindow> GlWindow::open(const WindowSetup& setup, std::string& error) {
  // SDL 2.26 finds its offscreen (EGL) driver by itself, but only after the X11 and
  // Wayland attempts have failed noisily; go straight there when nothing can be shown.
  if (!haveDisplay() && std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError() + kNoDisplayHint;
    return nullptr;
  }
#ifdef __EMSCRIPTEN__
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (setup.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (setup.hidden) flags |= SDL_WINDOW_HIDDEN;
  std::unique_ptr<GlWindow> w(new GlWindow);
  w->window_ = SDL_CreateWindow(setup.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, setup.width,
                                setup.height, flags);
  if (w->window_ == nullptr) {
    error = std::string("cannot open a window with OpenGL: ") + SDL_GetError() + kNoDisplayHint;
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (w->context_ == nullptr) {
    error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError() + kNoDisplayHint;
    return nullptr;
  }
  GLint major = 0;
  GLint minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
#ifdef __EMSCRIPTEN__
  constexpr int kNeeded = 30;  // WebGL 2
#else
  constexpr int kNeeded = 33;
#endif
  if (major * 10 + minor < kNeeded) {
    error = "the OpenGL context is version " + std::to_string(major) + "." + std::to_string(minor) +
            ", 3.3 core is needed" + kNoDisplayHint;
    return nullptr;
  }
  // Adaptive sync first: a late frame tears instead of halving the rate.
  w->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  return w;
}

void GlWindow::preloadDriver() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // Loading Mesa's driver (with LLVM, for the software rasteriser) is most of the first
  // window's cost, and a loaded library is not loaded again. Mesa ships its gallium drivers
  // as one file under many names, so its software driver's name loads the file a hardware
  // driver's name would. Nothing is closed: the libraries stay as the window would leave them.
  try {
    std::thread([] {
      // SDL's GLX path loads this name; EGL (no display) shares the driver.
      if (dlopen("libGL.so.1", RTLD_NOW | RTLD_GLOBAL) == nullptr) return;
      void* mesa = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_GLOBAL);
      std::string dirs;
      if (const char* env = std::getenv("LIBGL_DRIVERS_PATH"); env && *env) dirs = env;
      char origin[PATH_MAX] = {};
      if (mesa && dlinfo(mesa, RTLD_DI_ORIGIN, origin) == 0)
        dirs += (dirs.empty() ? "" : ":") + std::string(origin) + "/dri";
      for (std::size_t at = 0; at <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        const std::string dir = dirs.substr(at, end - at);
        if (!dir.empty() && dlopen((dir + "/swrast_dri.so").c_str(), RTLD_NOW | RTLD_GLOBAL) != nullptr) return;
        at = end + 1;
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the window loads the driver itself.
  }
#endif
}

Alongside::Alongside(std::function<void()> work) {
  if (!work) return;
#ifndef __EMSCRIPTEN__
  try {
    thread_ = std::thread(work);  // a copy: a thread that cannot start leaves it here
    return;
  } catch (const std::system_error&) {
    // No thread to be had: the work is done here, before the window.
  }
#endif
  work();
}

void Alongside::join() {
  if (thread_.joinable()) thread_.join();
}

GlWindow::~GlWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlWindow::drawableSize(int& w, int& h) const {
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
}

void GlWindow::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void GlWindow::swap() { SDL_GL_SwapWindow(window_); }

int GlWindow::refreshRate() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

std::string GlWindow::glVersion() const {
  const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return std::string(v ? v : "?") + " (" + (r ? r : "?") + ")";
}

}  // namespace frontend
