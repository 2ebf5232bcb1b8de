#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/Guide.h"
#include "engine/Render.h"
#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "engine/UILayout.h"
#include "engine/Wayfinding.h"
#include "engine/World.h"
#include "game/progress/GameplayScript.h"
#include "kit/Joystick.h"
#include "kit/VehicleController.h"
#include "kit/Walker.h"

namespace app {

namespace {

using engine::Vec2;
using engine::Vec3;

constexpr const char* kControls = "Canvas/HUD/Racing Controls/";
constexpr float kPi = 3.14159265f;

// Buttons a player presses whenever the game offers them: dialogs' confirmations, the door
// at a stop, the traffic-stop button, the free revive, getting in. Getting out waits until the
// bus has been handed over (the driving controls are gone).
const char* const kConfirm[] = {
    "Canvas/HUD/ObjectiveDialog/OK",
    "Canvas/HUD/OnFoot/HotelObjective/OK",
    "Canvas/HUD/OnFoot/ValetDialog/OK",
    "Canvas/HUD/OnFoot/EnterCar",
    "Canvas/HUD/OnFoot/ValetEnterCar",
    "Canvas/HUD/RevivePanel/Revive",
};

std::string fmt(double v, int decimals = 1) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

float wrapAngle(float a) {
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  return a;
}

bool shown(engine::SceneObject* o) { return o != nullptr && o->activeInHierarchy(); }

// The active buttons under `root` whose names start with `prefix`.
void buttonsNamed(engine::SceneObject& root, const std::string& prefix, std::vector<engine::SceneObject*>& out) {
  for (engine::Transform* c : root.transform().children()) {
    engine::SceneObject& o = c->gameObject();
    if (!o.activeInHierarchy()) continue;
    if (o.name.rfind(prefix, 0) == 0 && o.GetComponent<engine::Button>()) out.push_back(&o);
    buttonsNamed(o, prefix, out);
  }
}

}  // namespace

void Autopilot::describe(engine::Kind<Autopilot>&) {}

void registerAutopilotKind() {
  auto& r = engine::Registry::instance();
  if (r.kindOf<Autopilot>() == nullptr) r.add<Autopilot>("Autopilot");
}

void Autopilot::say(const std::string& line) {
  if (out) *out << "t=" << fmt(result.time) << "s " << line << std::endl;
}

void Autopilot::finish(bool won, const std::string& why) {
  if (result.finished) return;
  releaseAll();
  result.finished = true;
  result.won = won;
  result.why = why;
  if (won)
    say("won in " + fmt(result.time) + " s, " + fmt(result.distance, 0) + " m");
  else
    say("failed: " + why);
}

bool Autopilot::pressShown(const std::string& path) {
  engine::SceneObject* o = world().findPath(path);
  if (!shown(o)) return false;
  auto* b = o->GetComponent<engine::Button>();
  if (b && !b->interactable) return false;
  for (auto type : {engine::PointerEvent::Down, engine::PointerEvent::Up, engine::PointerEvent::Click})
    world().queuePointer({type, o, {0, 0}, {0, 0}, 9});
  say("pressed " + o->name);
  return true;
}

void Autopilot::hold(const std::string& control) {
  const int slot = control == "Race" || control == "Brake" ? 0 : 1;
  if (held_[slot] == control) return;
  if (!held_[slot].empty()) release(held_[slot]);
  engine::SceneObject* o = world().findPath(kControls + control);
  if (!shown(o)) return;
  world().queuePointer({engine::PointerEvent::Down, o, {0, 0}, {0, 0}, slot + 1});
  held_[slot] = control;
}

void Autopilot::release(const std::string& control) {
  for (int slot = 0; slot < 2; ++slot) {
    if (held_[slot] != control) continue;
    if (engine::SceneObject* o = world().findPath(kControls + control))
      world().queuePointer({engine::PointerEvent::Up, o, {0, 0}, {0, 0}, slot + 1});
    held_[slot].clear();
  }
}

void Autopilot::releaseAll() {
  for (int slot = 0; slot < 2; ++slot)
    if (!held_[slot].empty()) release(held_[slot]);
  if (joystickDown_) {
    if (auto* stick = world().findObjectOfType<kit::Joystick>())
      world().queuePointer({engine::PointerEvent::Up, &stick->gameObject(), {0, 0}, {0, 0}, 3});
    joystickDown_ = false;
  }
}

void Autopilot::walk(engine::SceneObject& joystick) {
  auto* walker = world().findObjectOfType<kit::Walker>();
  if (walker == nullptr) return;
  const Vec3 at = walker->transform().position();
  engine::GuideTarget* goal = engine::guide::next(world(), at);
  if (goal == nullptr) {
    releaseAll();
    return;
  }
  const Vec3 to = goal->transform().position();
  const Vec2 d{to.x - at.x, to.z - at.z};
  if (glm::length(d) < 0.4f) {
    releaseAll();
    return;
  }
  // The walker reads screen up as the camera's heading when the push began: push afresh
  // every half second so that it follows the camera as it swings round.
  const auto* cam = engine::render::activeCamera(world());
  const Vec3 f = cam ? cam->transform().forward() : Vec3{0, 0, 1};
  const float camYaw = std::atan2(f.x, f.z);
  const float want = std::atan2(d.x, d.y);
  const float rel = wrapAngle(want - camYaw);
  engine::ui::Rect rect;
  for (const auto& e : engine::ui::layout(world(), world().screenSize))
    if (e.object == &joystick) rect = e.rect;
  const Vec2 centre = rect.center();
  const float reach = std::max(rect.w, 40.0f) * 0.45f;
  const Vec2 push = centre + Vec2{std::sin(rel), std::cos(rel)} * reach;
  const bool fresh = !joystickDown_ || std::fmod(result.time, 0.5) < 0.02;
  if (fresh && joystickDown_) world().queuePointer({engine::PointerEvent::Up, &joystick, centre, {0, 0}, 3});
  if (fresh) world().queuePointer({engine::PointerEvent::Down, &joystick, centre, {0, 0}, 3});
  world().queuePointer({engine::PointerEvent::Drag, &joystick, push, push - centre, 3});
  joystickDown_ = true;
  if (haveLast_) result.distance += glm::length(Vec2{at.x - last_.x, at.z - last_.z});
  last_ = at;
  haveLast_ = true;
}

bool hasHurdle(const engine::Transform& t) {
  if (t.gameObject().CompareTag("Hurdle")) return true;
  for (const engine::Transform* c : t.children())
    if (hasHurdle(*c)) return true;
  return false;
}

void Autopilot::surveyTrack() {
  surveyed_ = true;
  engine::SceneObject* tracks = world().findPath("HurdleTracks");
  if (!shown(tracks)) return;
  for (engine::Transform* t : tracks->transform().children())
    if (t->gameObject().activeInHierarchy()) track_ = &t->gameObject();
  if (track_ == nullptr) return;
  origin_ = track_->transform().position();
  for (const engine::Transform* c : track_->transform().children()) {
    if (c->gameObject().name.rfind("Deck", 0) == 0) width_ = c->localScale.get().x;
    if (hasHurdle(*c)) hazards_.push_back({c->localPosition.get().x, c->localPosition.get().z});
  }
  lane_ = width_ / 4 + 0.25f;
}

// On a stunt track the driver keeps to the lane away from the next hazard not yet passed,
// looking ahead on the deck, and damps the swing by steering on where the nose is going.
void Autopilot::driveTrack() {
  engine::SceneObject* bus = game::GameplayScript::SelectedVehicleCar.get();
  if (bus == nullptr) return;
  const auto* vc = bus->GetComponent<kit::VehicleController>();
  const float v = vc ? vc->speed() : 0.0f;
  const Vec3 at = bus->transform().position();
  if (haveLast_) result.distance += glm::length(Vec2{at.x - last_.x, at.z - last_.z});
  last_ = at;
  haveLast_ = true;
  const Vec3 p = at - origin_;
  auto laneAt = [this](float z) {
    for (const Hazard& h : hazards_)
      if (h.z > z - 9) return h.x == 0 ? 0.0f : (h.x > 0 ? -lane_ : lane_);
    return 0.0f;
  };
  const Vec3 f = bus->transform().forward();
  const float ahead = std::max(14.0f, v * 1.1f);
  const float want = std::atan2(laneAt(p.z + ahead * 0.5f) - p.x, ahead);
  const float heading = std::atan2(f.x, f.z);
  const float yawRate = wrapAngle(heading - lastHeading_) * 60;
  lastHeading_ = heading;
  const float err = want - (heading + yawRate * 0.45f);
  if (err > 0.03f)
    hold("Right");
  else if (err < -0.03f)
    hold("Left");
  else if (std::fabs(err) < 0.01f)
    release(held_[1]);
  if (v < 8.0f + width_)
    hold("Race");
  else
    release("Race");
}

void Autopilot::drive(float dt) {
  engine::SceneObject* bus = game::GameplayScript::SelectedVehicleCar.get();
  if (bus == nullptr) return;
  const auto* vc = bus->GetComponent<kit::VehicleController>();
  const float speed = vc ? vc->speed() : 0.0f;
  const engine::guide::Way way = engine::guide::find(world(), "Player");
  if (!way.player || way.target == nullptr) {
    hold("Brake");
    release(held_[1]);
    return;
  }
  const Vec3 at = bus->transform().position();
  if (haveLast_) result.distance += glm::length(Vec2{at.x - last_.x, at.z - last_.z});
  last_ = at;
  haveLast_ = true;

  // A point some way along the road route, further at speed, so that corners are cut smoothly.
  const Vec2 here{at.x, at.z};
  const Vec2 goal{way.to.x, way.to.z};
  const float lookahead = 9.0f + std::abs(speed) * 0.9f;
  Vec2 aim = goal;
  float along = 0;
  Vec2 prev = here;
  for (const Vec2& p : way.route) {
    const float seg = glm::length(p - prev);
    if (along + seg >= lookahead && seg > 1e-3f) {
      aim = prev + (p - prev) * ((lookahead - along) / seg);
      break;
    }
    along += seg;
    prev = p;
  }
  const float toGoal = glm::length(goal - here);
  if (toGoal < lookahead) aim = goal;

  const Vec3 fwd = bus->transform().forward();
  const float heading = std::atan2(fwd.x, fwd.z);
  const Vec2 d = aim - here;
  const float err = wrapAngle(std::atan2(d.x, d.y) - heading);

  // Reversing out of a wall: a while on the brake (which reverses at a standstill), wheels
  // turned the other way.
  if (result.time < reverseUntil_) {
    hold("Brake");
    hold(err > 0 ? "Left" : "Right");
    return;
  }

  // Slow for sharp turns and for the goal itself, where bays and stops want the bus stopped.
  const bool bay = way.target && (way.target->label.find("top") != std::string::npos ||
                                  way.target->label.find("ay") != std::string::npos ||
                                  way.target->label.find("ark") != std::string::npos);
  float want = 14.0f;
  want = std::min(want, 3.0f + 0.5f * std::max(0.0f, toGoal - (bay ? 4.0f : 0.0f)));
  if (!bay) want = std::max(want, 7.0f);
  if (std::abs(err) > 0.35f) want = std::min(want, 6.0f);
  if (std::abs(err) > 1.2f) want = std::min(want, 3.5f);
  if (bay && toGoal < 2.5f) want = 0;

  if (want <= 0.01f) {
    hold("Brake");
    if (std::abs(speed) < 0.3f) release("Brake");
  } else if (speed < want - 1.0f) {
    hold("Race");
  } else if (speed > want + 2.0f) {
    hold("Brake");
  } else {
    release(held_[0]);
  }
  const float dead = 0.06f + 0.02f * std::abs(speed) / 10.0f;
  if (err > dead)
    hold("Right");
  else if (err < -dead)
    hold("Left");
  else
    release(held_[1]);

  // Progress: nearer the goal than ever within 12 s, or back off and try again.
  if (toGoal < bestDistance_ - 0.5f) {
    bestDistance_ = toGoal;
    progressAt_ = result.time;
  } else if (result.time - progressAt_ > 12 && std::abs(speed) < 1.0f) {
    say("backing up");
    reverseUntil_ = result.time + 2.5;
    progressAt_ = result.time;
    bestDistance_ = 1e9f;
  }
  (void)dt;
}

void Autopilot::Update() {
  if (result.finished) return;
  engine::World& w = world();
  if (w.sceneName() != "GamePlay") return;
  const double now = w.time().time;
  if (started_ < 0) started_ = now;
  result.time = now - started_;

  auto* gameplay = w.findObjectOfType<game::GameplayScript>();
  if (gameplay && shown(gameplay->GameCompleteDialog.get())) return finish(true, "");
  if (gameplay && shown(gameplay->GameFailDialog.get())) {
    std::string why = "the level was failed";
    if (w.store().GetInt("RemainingTime", 1) <= 0) why = "the clock ran out";
    return finish(false, why);
  }
  if (result.time > limit) return finish(false, "no end after " + fmt(limit, 0) + " s");

  // Dialogs and buttons the game offers, one press at a time.
  if (result.time - lastPress_ > 0.4 || w.time().timeScale == 0) {
    bool pressed = false;
    for (const char* path : kConfirm)
      if (!pressed && pressShown(path)) pressed = true;
    if (!pressed)
      if (engine::SceneObject* hud = w.findPath("Canvas/HUD")) {
        std::vector<engine::SceneObject*> doors;
        buttonsNamed(*hud, "Door", doors);
        buttonsNamed(*hud, "StopCar", doors);
        for (engine::SceneObject* d : doors)
          if (!pressed) pressed = pressShown(d->path());
      }
    // Out of the bus only once the game has taken the wheel (a bay's takeover).
    if (!pressed && !shown(w.findPath("Canvas/HUD/Racing Controls")))
      pressed = pressShown("Canvas/HUD/OnFoot/ExitCar");
    if (pressed) lastPress_ = result.time;
  }

  engine::GuideTarget* g = engine::guide::next(w, last_);
  const std::string name = g ? g->gameObject().path() : "";
  if (name != target_) {
    if (!target_.empty()) say("reached " + target_);
    target_ = name;
    bestDistance_ = 1e9f;
    progressAt_ = result.time;
    if (g) say("heading for " + (g->label.empty() ? g->gameObject().name : g->label));
  }

  engine::SceneObject* stick = w.findPath("Canvas/HUD/OnFoot/Joystick");
  if (shown(stick)) {
    release(held_[0]);
    release(held_[1]);
    walk(*stick);
    return;
  }
  if (joystickDown_) releaseAll();
  if (!surveyed_) surveyTrack();
  if (!shown(w.findPath("Canvas/HUD/Racing Controls"))) return;
  if (track_ != nullptr)
    driveTrack();
  else
    drive(static_cast<float>(w.time().deltaTime));
}

int runAutopilot(engine::World& world, int mode, int level, std::ostream& out) {
  registerAutopilotKind();
  engine::SettingsStore& store = world.store();
  store.SetInt("SelectedMode", mode);
  store.SetInt("CurrentLevel" + std::to_string(mode), level);
  store.SetInt("totalLevels" + std::to_string(mode), std::max(level, store.GetInt("totalLevels" + std::to_string(mode), 1)));
  if (store.GetInt("SelectedBus", 0) < 1) store.SetInt("SelectedBus", 1);
  store.SetInt("Controls", 2);
  if (!world.LoadScene("GamePlay")) return 2;
  engine::SceneObject& host = world.createObject("Autopilot");
  world.DontDestroyOnLoad(host);
  auto& pilot = host.AddComponent<Autopilot>();
  pilot.out = &out;
  out << "autopilot: mode " << mode << " level " << level << std::endl;
  const double dt = 1.0 / 60.0;
  for (long frame = 0; frame < 60L * 60 * 30 && !pilot.result.finished; ++frame) world.frame(dt);
  world.appQuit();
  return pilot.result.won ? 0 : 1;
}

}  // namespace app
