#include "frontend/Frontend.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/RenderScale.h"
#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "engine/UILayout.h"
#include "engine/World.h"
#include "frontend/AdOverlay.h"
#include "frontend/FrameLog.h"
#include "frontend/GlWindow.h"
#include "frontend/InputRouter.h"
#include "frontend/KeyNames.h"
#include "frontend/Renderer.h"
#include "frontend/SdlAudio.h"

#ifndef BUSGAME_BUILD_SOUNDS
#define BUSGAME_BUILD_SOUNDS ""
#endif

namespace frontend {

using engine::Log;
using engine::Vec2;

namespace {

constexpr std::int64_t kMousePointer = std::numeric_limits<std::int64_t>::min();
constexpr float kStandardGravity = 9.80665f;

std::string defaultSoundsDir() {
  namespace fs = std::filesystem;
  if (char* base = SDL_GetBasePath()) {
    const fs::path beside = fs::path(base) / "sounds";
    // An installed game: <prefix>/bin/busgame with its sounds in <prefix>/share/busgame.
    const fs::path installed = fs::path(base) / ".." / "share" / "busgame" / "sounds";
    SDL_free(base);
    std::error_code ec;
    if (fs::is_directory(beside, ec)) return beside.string();
    if (fs::is_directory(installed, ec)) return installed.string();
  }
  return BUSGAME_BUILD_SOUNDS;
}

float deadzone(float v, float dz) {
  if (std::abs(v) < dz) return 0;
  return (v - std::copysign(dz, v)) / (1 - dz);
}

#ifdef __EMSCRIPTEN__
// The page hands over the phone's motion sensor (m/s^2, in the screen's own axes, as SDL
// reports a sensor) and its back gesture.
float g_motion[3] = {0, 0, 0};
bool g_haveMotion = false;
bool webMotion(float out[3]) {
  if (!g_haveMotion) return false;
  std::copy(g_motion, g_motion + 3, out);
  return true;
}
#else
bool webMotion(float*) { return false; }
#endif

class Session {
 public:
  Session(engine::World& world, const WindowOptions& opts)
      : world_(world),
        opts_(opts),
        capturing_(!opts.screenshot.empty()),
        pointers_([&w = world](engine::PointerEvent e) { w.queuePointer(std::move(e)); },
                  [&w = world](Vec2 p) { w.queueGuiClick(p); }),
        holds_([&w = world](engine::PointerEvent e) { w.queuePointer(std::move(e)); }) {
    pointers_.setOverlay([&w = world](Vec2 topLeft, Vec2 screen) { return adTakesPress(w, topLeft, screen); });
  }

  int run();
  // One frame at a time, for hosts that own the loop (the browser).
  bool begin();
  bool tick();
  int finish();

 private:
  bool start();
  void stop();
  void handle(const SDL_Event& e);
  void handleWindow(const SDL_WindowEvent& e);
  void handleKey(const SDL_KeyboardEvent& e);
  void handleMouseMotion(const SDL_MouseMotionEvent& e);
  void handleMouseButton(const SDL_MouseButtonEvent& e);
  void handleFinger(const SDL_TouchFingerEvent& e);
  void handlePadButton(const SDL_ControllerButtonEvent& e);
  float renderScaleFor(double frameSeconds);
  void key(const std::string& name, bool down, const std::string& source);
  void refreshSize();
  void startDevices();
  Vec2 windowToScreen(float x, float y) const;
  void updateAxes(float dt);
  void updateHover();
  void setPaused(bool paused);
  void releaseEverything();
  void openPad(int deviceIndex);
  void closePad();
  bool drawAndCapture(int frame);
  ScreenState screen() const { return {layout_, world_.guiButtons(), size_}; }

  engine::World& world_;
  WindowOptions opts_;
  bool capturing_;
  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<Renderer> renderer_;
  std::vector<engine::ui::Element> layout_;
  PointerRouter pointers_;
  ControlHolds holds_;
  AdBackKey adKeys_;
  Vec2 size_{1280, 720};
  int drawW_ = 1280, drawH_ = 720;
  Vec2 windowScale_{1, 1};
  Vec2 mouse_{-1, -1};  // top-left pixels; negative when the mouse is outside
  Vec2 mouseDelta_{0, 0};
  float scroll_ = 0;
  engine::Ref<engine::Button> hovered_;
  SDL_GameController* pad_ = nullptr;
  SDL_JoystickID padId_ = -1;
  bool triggerHeld_[2] = {false, false};
  // Mouse buttons whose press an ad took: the game sees neither that press nor its release.
  bool mouseTaken_[3] = {false, false, false};
  SDL_Sensor* accel_ = nullptr;
  float tilt_ = 0;
  bool paused_ = false;
  bool devicesStarted_ = false;
  bool minimized_ = false;
  bool quit_ = false;
  struct CaptureRequest {
    std::string path;
    int superSize;
  };
  std::vector<CaptureRequest> captures_;
  int exitCode_ = 0;
  double freq_ = 1;
  Uint64 last_ = 0;
  int frame_ = 0;
  engine::renderscale::Governor governor_;
  FrameLog frameLog_;
};

bool Session::start() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A mouse is not a finger: no touch copies of mouse events, or a click would count twice.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    Log::Error(std::string("cannot start SDL: ") + SDL_GetError());
    return false;
  }
  // Before the scene loads: a source that plays on load starts on the device, not on a
  // silent stand-in that is then thrown away.
  std::string note;
  const std::string sounds = opts_.soundsDir.empty() ? defaultSoundsDir() : opts_.soundsDir;
  if (auto audio = SdlAudio::open(sounds, note)) {
    world_.setAudio(std::move(audio));
  } else {
    world_.setAudio(std::make_unique<engine::SilentAudio>());
  }
  Log::Info(note + "; sounds from " + (sounds.empty() ? std::string("(none)") : sounds));

  WindowSetup setup;
  setup.width = std::max(opts_.width, 64);
  setup.height = std::max(opts_.height, 64);
  setup.fullscreen = opts_.fullscreen && !capturing_;
  setup.hidden = capturing_;
  std::string error;
  bool prepared = true;
  std::function<void()> prepare;
  if (opts_.prepare)
    prepare = [&] {
      try {
        prepared = opts_.prepare();
      } catch (const std::exception& e) {
        Log::Error(std::string("the game did not set up: ") + e.what());
        prepared = false;
      }
    };
  Alongside preparing(prepare);
  window_ = GlWindow::open(setup, error);
  if (!window_) {
    preparing.join();
    Log::Error(error);
    return false;
  }
  try {
    renderer_ = std::make_unique<Renderer>();
  } catch (const std::exception& e) {
    preparing.join();
    Log::Error(e.what());
    return false;
  }
  // From here on the world is this thread's.
  preparing.join();
  if (!prepared) return false;
  Log::Info("OpenGL " + window_->glVersion());
  if (!opts_.frameLog.empty() && !frameLog_.open(opts_.frameLog, error)) {
    Log::Error(error);
    return false;
  }

  engine::Platform& p = world_.platform();
  const bool capturing = capturing_;
  // The app brings the desktop opener, which decides what may be opened.
  std::function<void(const std::string&)> installed = p.opener;
  p.opener = [capturing, installed](const std::string& url) {
    // A capture run is unattended: a browser popping up would be a surprise.
    if (capturing)
      Log::Info("link not opened during a capture run: " + url);
    else if (installed)
      installed(url);
    else
      Log::Warning("no desktop opener for links; not opened: " + url);
  };
  p.capturer = [this](const std::string& path, int superSize) {
    // The frame is not drawn yet; the capture is taken once it is, before the swap.
    captures_.push_back({path, superSize});
    return true;
  };
  refreshSize();
  return true;
}

void Session::stop() {
  engine::Platform& p = world_.platform();
  p.opener = nullptr;
  p.capturer = nullptr;
  // The world outlives SDL: leave it with a backend that needs no device.
  world_.setAudio(std::make_unique<engine::SilentAudio>());
  if (hovered_) hovered_->hovered = false;
  closePad();
  if (accel_) SDL_SensorClose(accel_);
  accel_ = nullptr;
  renderer_.reset();
  window_.reset();
  SDL_Quit();
}

// Pads and the motion sensor come up once the first frame is on screen: the start waits for
// neither, and a pad already plugged in announces itself on the next frame's events.
void Session::startDevices() {
  devicesStarted_ = true;
  // Without a pad or a sensor the game is still playable; these may fail quietly.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_InitSubSystem(SDL_INIT_SENSOR);
  for (int i = 0; i < SDL_NumSensors(); ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL && (accel_ = SDL_SensorOpen(i)) != nullptr) break;
}

void Session::refreshSize() {
  window_->drawableSize(drawW_, drawH_);
  int ww = 0;
  int wh = 0;
  SDL_GetWindowSize(window_->sdl(), &ww, &wh);
  windowScale_ = {ww > 0 ? static_cast<float>(drawW_) / static_cast<float>(ww) : 1.0f,
                  wh > 0 ? static_cast<float>(drawH_) / static_cast<float>(wh) : 1.0f};
  size_ = {static_cast<float>(drawW_), static_cast<float>(drawH_)};
}

// SDL's window coordinates run from the top-left in points; the engine's from the
// bottom-left in pixels.
Vec2 Session::windowToScreen(float x, float y) const { return {x * windowScale_.x, size_.y - y * windowScale_.y}; }

void Session::key(const std::string& name, bool down, const std::string& source) {
  if (adKeys_.key(world_, name, down)) return;
  engine::Input& in = world_.input();
  if (down)
    in.keyDown(name);
  else
    in.keyUp(name);
  if (auto c = controlForKey(name)) {
    if (down)
      holds_.press(*c, source, layout_, size_);
    else
      holds_.release(*c, source);
  }
}

void Session::setPaused(bool paused) {
  if (capturing_ || paused == paused_) return;
  paused_ = paused;
  if (paused) releaseEverything();
  world_.appPause(paused);
}

void Session::releaseEverything() {
  // Keys released while the window is away never arrive; let go of all of them now.
  pointers_.cancelAll();
  holds_.releaseAll();
  world_.input().releaseAll();
  triggerHeld_[0] = triggerHeld_[1] = false;
}

void Session::openPad(int deviceIndex) {
  if (pad_ || !SDL_IsGameController(deviceIndex)) return;
  pad_ = SDL_GameControllerOpen(deviceIndex);
  if (pad_) {
    padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
    Log::Info(std::string("gamepad: ") + (SDL_GameControllerName(pad_) ? SDL_GameControllerName(pad_) : "?"));
  }
}

void Session::closePad() {
  if (!pad_) return;
  for (int i = 0; i < 2; ++i)
    if (triggerHeld_[i])
      holds_.release(i == 0 ? Control::Accelerator : Control::Brake, i == 0 ? "pad:RightTrigger" : "pad:LeftTrigger");
  triggerHeld_[0] = triggerHeld_[1] = false;
  SDL_GameControllerClose(pad_);
  pad_ = nullptr;
  padId_ = -1;
}

void Session::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      quit_ = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      setPaused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      setPaused(false);
      break;
    case SDL_WINDOWEVENT:
      handleWindow(e.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      handleKey(e.key);
      break;
    case SDL_MOUSEMOTION:
      handleMouseMotion(e.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      handleMouseButton(e.button);
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID) scroll_ += e.wheel.preciseY;
      break;
    case SDL_MULTIGESTURE:
      // Two fingers spreading zoom in as a wheel turned forward does (dDist is a share of
      // the screen's diagonal: a full spread is about forty notches).
      if (e.mgesture.numFingers == 2) scroll_ += e.mgesture.dDist * 40.0f;
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      handleFinger(e.tfinger);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      openPad(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (e.cdevice.which == padId_) closePad();
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      handlePadButton(e.cbutton);
      break;
    default:
      break;
  }
}

void Session::handleWindow(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      setPaused(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      setPaused(false);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      setPaused(true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      minimized_ = false;
      setPaused(false);
      break;
    case SDL_WINDOWEVENT_LEAVE:
      mouse_ = {-1, -1};
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      refreshSize();
      break;
    default:
      break;
  }
}

void Session::handleKey(const SDL_KeyboardEvent& e) {
  if (e.repeat) return;
  const bool down = e.type == SDL_KEYDOWN;
  if (e.keysym.sym == SDLK_F11) {
    if (down && !capturing_) window_->toggleFullscreen();
    return;
  }
  const std::string name = engineKeyName(e.keysym.sym);
  if (!name.empty()) key(name, down, "key:" + name);
}

void Session::handleMouseMotion(const SDL_MouseMotionEvent& e) {
  engine::Input& in = world_.input();
  const Vec2 at = windowToScreen(static_cast<float>(e.x), static_cast<float>(e.y));
  in.mousePosition = at;
  mouseDelta_ += Vec2(static_cast<float>(e.xrel) * windowScale_.x, -static_cast<float>(e.yrel) * windowScale_.y);
  // A finger's mouse copy moves the mouse as a phone's does, but hovers over nothing.
  if (e.which == SDL_TOUCH_MOUSEID) return;
  mouse_ = {at.x, size_.y - at.y};
  pointers_.move(kMousePointer, at);
}

void Session::handleMouseButton(const SDL_MouseButtonEvent& e) {
  engine::Input& in = world_.input();
  const bool down = e.type == SDL_MOUSEBUTTONDOWN;
  const Vec2 at = windowToScreen(static_cast<float>(e.x), static_cast<float>(e.y));
  const int b = e.button == SDL_BUTTON_LEFT     ? 0
                : e.button == SDL_BUTTON_RIGHT  ? 1
                : e.button == SDL_BUTTON_MIDDLE ? 2
                                                : -1;
  if (b < 0) return;
  in.mousePosition = at;
  // Asked before the press reaches the ad, which may close on it.
  if (down) mouseTaken_[b] = adCovers(world_, {at.x, size_.y - at.y}, size_);
  if (!mouseTaken_[b]) {
    if (down)
      in.keyDown("Mouse" + std::to_string(b));
    else
      in.keyUp("Mouse" + std::to_string(b));
  }
  if (!down) mouseTaken_[b] = false;
  // A finger is its own pointer already; its mouse copy only drives "Mouse0".
  if (b != 0 || e.which == SDL_TOUCH_MOUSEID) return;
  if (down)
    pointers_.press(kMousePointer, at, screen());
  else
    pointers_.release(kMousePointer, at, screen());
}

void Session::handleFinger(const SDL_TouchFingerEvent& e) {
  const Vec2 at{e.x * size_.x, (1 - e.y) * size_.y};
  if (e.type == SDL_FINGERDOWN)
    pointers_.press(e.fingerId, at, screen());
  else if (e.type == SDL_FINGERMOTION)
    pointers_.move(e.fingerId, at);
  else
    pointers_.release(e.fingerId, at, screen());
  world_.input().touchCount = SDL_GetNumTouchFingers(e.touchId);
}

void Session::handlePadButton(const SDL_ControllerButtonEvent& e) {
  if (e.which != padId_) return;
  const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
  const char* name = nullptr;
  switch (e.button) {
    case SDL_CONTROLLER_BUTTON_START:
    case SDL_CONTROLLER_BUTTON_BACK:
      name = "Escape";
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      name = "UpArrow";
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      name = "DownArrow";
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      name = "LeftArrow";
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      name = "RightArrow";
      break;
    case SDL_CONTROLLER_BUTTON_A:
      name = "Space";
      break;
    default:
      break;
  }
  if (name) key(name, down, std::string("pad:") + name);
}

// The player's choice, a fixed one from the command line, or the governor's answer to how
// long the last frame took.
float Session::renderScaleFor(double frameSeconds) {
  namespace rs = engine::renderscale;
  int choice = rs::kAuto;
  if (opts_.renderScale > 0) return opts_.renderScale;
  if (opts_.renderScale < 0) {
    // A capture steps at a fixed rate: the picture must not depend on how busy the machine is.
    if (capturing_) return 1.0f;
    choice = rs::stored(world_.store(), rs::kAuto);
  }
  if (choice != rs::kAuto) return static_cast<float>(choice) / 100.0f;
  return governor_.frame(frameSeconds);
}

void Session::updateAxes(float dt) {
  engine::Input& in = world_.input();
  auto held = [&in](const char* k) { return in.GetKey(k) ? 1.0f : 0.0f; };
  float stickX = 0;
  float stickY = 0;
  float triggers[2] = {0, 0};
  if (pad_) {
    stickX = deadzone(static_cast<float>(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX)) / 32767.0f, 0.15f);
    // SDL's stick y grows downwards; the walking joystick's up is forward.
    stickY =
        -deadzone(static_cast<float>(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY)) / 32767.0f, 0.15f);
    triggers[0] = static_cast<float>(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) / 32767.0f;
    triggers[1] = static_cast<float>(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT)) / 32767.0f;
    // A trigger holds its pedal from halfway in until it is nearly out again.
    for (int i = 0; i < 2; ++i) {
      const Control c = i == 0 ? Control::Accelerator : Control::Brake;
      const char* source = i == 0 ? "pad:RightTrigger" : "pad:LeftTrigger";
      if (!triggerHeld_[i] && triggers[i] > 0.5f) {
        triggerHeld_[i] = true;
        holds_.press(c, source, layout_, size_);
      } else if (triggerHeld_[i] && triggers[i] < 0.3f) {
        triggerHeld_[i] = false;
        holds_.release(c, source);
      }
    }
  }
  const float keysH = held("RightArrow") + held("D") - held("LeftArrow") - held("A");
  const float keysV = held("UpArrow") + held("W") - held("DownArrow") - held("S");
  in.setAxis("Horizontal", std::clamp(keysH + stickX, -1.0f, 1.0f));
  in.setAxis("Vertical", std::clamp(keysV + triggers[0] - triggers[1], -1.0f, 1.0f));
  in.setAxis("LeftStick X", stickX);
  in.setAxis("LeftStick Y", stickY);
  in.mouseDelta = mouseDelta_;
  in.scroll = scroll_;
  in.setAxis("Mouse X", mouseDelta_.x * 0.1f);
  in.setAxis("Mouse Y", mouseDelta_.y * 0.1f);
  in.setAxis("Mouse ScrollWheel", scroll_ * 0.1f);
  mouseDelta_ = {0, 0};
  scroll_ = 0;

  float data[3] = {0, 0, 0};
  if (webMotion(data) || (accel_ && SDL_SensorGetData(accel_, data, 3) == 0)) {
    // SDL reports the push in m/s^2; the game expects gravity in g, pointing down out of
    // the screen when the phone lies flat.
    in.acceleration = {-data[0] / kStandardGravity, -data[1] / kStandardGravity, -data[2] / kStandardGravity};
  } else {
    // No sensor: Q/E, the steering keys or the stick tip the imaginary phone, easing like
    // a pair of hands would.
    const float target = std::clamp(held("E") - held("Q") + keysH + stickX, -1.0f, 1.0f) * 0.6f;
    tilt_ += (target - tilt_) * std::min(1.0f, dt * 6.0f);
    in.acceleration = {tilt_, 0, -std::sqrt(std::max(0.0f, 1 - tilt_ * tilt_))};
  }
}

void Session::updateHover() {
  engine::Button* now = nullptr;
  if (mouse_.x >= 0 && !adCovers(world_, mouse_, size_)) {
    const Vec2 at{mouse_.x, size_.y - mouse_.y};
    if (engine::SceneObject* hit = engine::ui::hitTest(layout_, at))
      if (engine::SceneObject* c = controlOf(hit)) now = c->GetComponent<engine::Button>();
  }
  if (now == hovered_.get()) return;
  if (hovered_) hovered_->hovered = false;
  hovered_.reset(now);
  if (now) now->hovered = true;
}

bool Session::drawAndCapture(int frame) {
  renderer_->draw(world_, layout_, drawW_, drawH_, mouse_);
  for (const auto& c : captures_) {
    std::string error;
    if (renderer_->capture(world_, drawW_, drawH_, c.superSize, c.path, error))
      Log::Info("screen captured to " + c.path);
    else
      Log::Warning("screen capture to " + c.path + " failed: " + error);
  }
  captures_.clear();
  if (capturing_ && frame >= std::max(opts_.frames, 1)) {
    std::string error;
    if (renderer_->capture(world_, drawW_, drawH_, 1, opts_.screenshot, error)) {
      std::printf("screenshot: %s (%dx%d, frame %d)\n", opts_.screenshot.c_str(), drawW_, drawH_, frame);
    } else {
      Log::Error("screenshot not written: " + error);
      exitCode_ = 1;
    }
    return true;
  }
  return false;
}

int Session::run() {
  if (!begin()) return 1;
  while (tick()) {
  }
  return finish();
}

bool Session::begin() {
  if (!start()) {
    if (window_ || renderer_)
      stop();
    else
      SDL_Quit();
    return false;
  }
  freq_ = static_cast<double>(SDL_GetPerformanceFrequency());
  last_ = SDL_GetPerformanceCounter();
  return true;
}

bool Session::tick() {
  const Uint64 begin = SDL_GetPerformanceCounter();
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  if (quit_) return false;
  refreshSize();
  // Captures step at a fixed rate so that the same run gives the same picture.
  const double elapsed = static_cast<double>(begin - last_) / freq_;
  const double dt = capturing_ ? 1.0 / 60.0 : std::clamp(elapsed, 1e-4, 0.25);
  last_ = begin;
  renderer_->setRenderScale(renderScaleFor(elapsed));
  updateAxes(static_cast<float>(dt));
  world_.screenSize = size_;
  world_.frame(dt);
  ++frame_;
  if (world_.quitRequested()) return false;
  layout_ = engine::ui::layout(world_, size_);
  holds_.refresh(layout_, size_);
  updateHover();
  if (!minimized_ || capturing_) {
    if (drawAndCapture(frame_)) return false;
    window_->swap();
    frameLog_.swapped(renderer_->renderScale());
  }
  if (!devicesStarted_) startDevices();
  if (!capturing_ && opts_.frames > 0 && frame_ >= opts_.frames) return false;
#ifndef __EMSCRIPTEN__
  // The browser paces its own frames.
  if (!capturing_) {
    // Without a working swap interval (or while minimised) keep to the display's rate.
    const double period = minimized_ ? 1.0 / 30.0 : 1.0 / window_->refreshRate();
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - begin) / freq_;
    if (spent < period * 0.9) SDL_Delay(static_cast<Uint32>((period - spent) * 1000.0));
  }
#endif
  return true;
}

int Session::finish() {
  if (capturing_ && frame_ < std::max(opts_.frames, 1)) {
    Log::Error("screenshot not written: the game quit at frame " + std::to_string(frame_) + " of " +
               std::to_string(std::max(opts_.frames, 1)));
    exitCode_ = 1;
  }
  world_.appQuit();
  stop();
  return exitCode_;
}

}  // namespace

#ifdef __EMSCRIPTEN__
int runWindowed(engine::World& world, const WindowOptions& opts) {
  // The page owns the loop: the session lives as long as the page, and each of the browser's
  // animation frames is one game frame.
  auto* s = new Session(world, opts);
  if (!s->begin()) return 1;
  emscripten_set_main_loop_arg(
      [](void* arg) {
        auto* session = static_cast<Session*>(arg);
        if (!session->tick()) {
          emscripten_cancel_main_loop();
          session->finish();
        }
      },
      s, 0, 1);
  return 0;
}
#else
int runWindowed(engine::World& world, const WindowOptions& opts) {
  Session s(world, opts);
  return s.run();
}
#endif

}  // namespace frontend

#ifdef __EMSCRIPTEN__
extern "C" {
EMSCRIPTEN_KEEPALIVE void busgame_device_motion(float x, float y, float z) {
  frontend::g_motion[0] = x;
  frontend::g_motion[1] = y;
  frontend::g_motion[2] = z;
  frontend::g_haveMotion = true;
}
// The browser's back gesture is the phone's back key.
EMSCRIPTEN_KEEPALIVE void busgame_back() {
  for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
  }
}
}
#endif
