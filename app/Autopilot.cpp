#include "app/Autopilot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/Looks.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "engine/UILayout.h"
#include "engine/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/world/Guide.h"
#include "engine/world/Wayfinding.h"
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
constexpr float kCornerCut = 7.0f;
constexpr float kLane =
    2.5f;  // metres right of the road's centre line  // metres before a junction where a turn begins

// Buttons a player presses whenever the game offers them: dialogs' confirmations, the door
// at a stop, the traffic-stop button, the free revive, getting in. Getting out waits until the
// bus has been handed over (the driving controls are gone).
const char* const kConfirm[] = {
    "Canvas/HUD/ObjectiveDialog/OK",
    "Canvas/HUD/OnFoot/HotelObjective/OK",
    "Canvas/HUD/OnFoot/ValetDialog/OK",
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
      world().queuePointer({engine::PointerEvent::Up, &stick->gameObject(), world().input().mousePosition, {0, 0}, 0});
    joystickDown_ = false;
  }
}

// Objectives only the bus can complete: bays, stops, a car to pull up behind.
static bool forTheBus(const engine::GuideTarget& g) { return g.stopsTheBus(); }

bool Autopilot::walkDone() {
  auto* walker = world().findObjectOfType<kit::Walker>();
  if (walker == nullptr || !walker->gameObject().activeInHierarchy()) return true;
  const Vec3 at = walker->transform().position();
  engine::GuideTarget* goal = engine::guide::next(world(), at);
  if (goal == nullptr || forTheBus(*goal)) return true;
  const Vec3 to = goal->transform().position();
  return glm::length(Vec2{to.x - at.x, to.z - at.z}) < 1.0f;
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
  Vec3 to = goal->transform().position();
  // A bay is for the bus: on foot, the way there is back to the bus first.
  if (forTheBus(*goal))
    if (engine::SceneObject* bus = game::GameplayScript::SelectedVehicleCar.get()) to = bus->transform().position();
  Vec2 d{to.x - at.x, to.z - at.z};
  if (goal != walkGoal_) {
    walkGoal_ = goal;
    walkFrom_ = Vec2{at.x, at.z};
  }
  // The arrow marks where to go; what answers (a kiosk, a post) may stand a step beyond it,
  // so walk on over the arrow the way one came.
  const Vec2 way{to.x - walkFrom_.x, to.z - walkFrom_.y};
  if (glm::length(d) < 1.0f && glm::length(way) > 1.0f) d += way / glm::length(way) * 1.2f;
  if (glm::length(d) < 0.15f) {
    releaseAll();
    return;
  }
  // Screen up is the heading of the camera the walker follows (its own view, else the main
  // camera) as it was when the push began.
  const engine::SceneObject* cam = world().findWithTag("MainCamera");
  const engine::Transform* view = walker->view.get() ? walker->view.get() : cam ? &cam->transform() : nullptr;
  const Vec3 f = view ? view->forward() : Vec3{0, 0, 1};
  const float camYaw = std::atan2(f.x, f.z);
  const float want = std::atan2(d.x, d.y);
  const float rel = wrapAngle(want - camYaw);
  engine::ui::Rect rect;
  for (const auto& e : engine::ui::layout(world(), world().screenSize))
    if (e.object == &joystick) rect = e.rect;
  const Vec2 centre = rect.center();
  const float reach = std::max(rect.w, 40.0f) * 0.45f;
  const Vec2 push = centre + Vec2{std::sin(rel), std::cos(rel)} * reach;
  // The stick follows the first finger, as a phone's emulated mouse does: the pedals are let
  // go while walking. Let go for a few frames every second so that the walker takes the
  // camera's new heading.
  engine::Input& in = world().input();
  if (joystickDown_ && result.time - pushedAt_ > 1.0) {
    in.mousePosition = centre;
    world().queuePointer({engine::PointerEvent::Up, &joystick, centre, {0, 0}, 0});
    joystickDown_ = false;
    releasedAt_ = result.time;
    return;
  }
  if (!joystickDown_ && result.time - releasedAt_ < 0.05) return;
  if (!joystickDown_) {
    in.mousePosition = centre;
    world().queuePointer({engine::PointerEvent::Down, &joystick, centre, {0, 0}, 0});
    pushedAt_ = result.time;
  }
  in.mouseDelta = push - in.mousePosition;
  in.mousePosition = push;
  world().queuePointer({engine::PointerEvent::Drag, &joystick, push, push - centre, 0});
  joystickDown_ = true;
  if (trace && std::fmod(result.time, 1.0) < 0.017)
    say("walking " + walker->gameObject().path() + " at " + fmt(at.x) + "," + fmt(at.z) + " to " + fmt(to.x) + "," +
        fmt(to.z) + " rel " + fmt(rel, 2));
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

// A hurdle that crosses the road (a road-works cart) is waited for, as a player would: the bus
// holds back while the hurdle is in its way, or will be by the time the bus gets there.
float Autopilot::waitForCrossingHurdles(const engine::SceneObject& bus, float speed, float dt) {
  float want = 1e9f;
  const Vec3 at = bus.transform().position(), fwd = bus.transform().forward(), right = bus.transform().right();
  for (engine::SceneObject* h : world().findAllWithTag("Hurdle")) {
    // Only what moves: its pace from where it was a frame ago.
    const Vec3 p = h->transform().position();
    const auto seen = hurdlesSeen_.find(h->id());
    const Vec3 velocity = seen != hurdlesSeen_.end() && dt > 0 ? (p - seen->second) / dt : Vec3{0, 0, 0};
    hurdlesSeen_[h->id()] = p;
    if (glm::length(velocity) < 0.2f) continue;
    const Vec3 d = p - at;
    const float along = glm::dot(d, fwd), side = glm::dot(d, right);
    // Once the nose is at its line the bus is committed: on through, not stopping across it.
    if (along < 9 || along > 70) continue;
    // Its pace across the bus's way, and the time the bus needs to get past its line.
    const float across = glm::dot(velocity, right);
    const float band = 3.6f;  // half the bus's width, half the hurdle's length and a margin
    const float clear = (std::max(0.0f, along) + 10) / std::max(std::abs(speed), 3.0f);
    const bool inTheWay = std::abs(side) < band;
    const bool coming = side * across < 0 && std::abs(side) - band < std::abs(across) * clear + 1;
    if (!inTheWay && !coming) continue;
    // Stop with the bus's nose a few metres short of its line, braking in time.
    want = std::min(want, 0.8f * std::sqrt(2 * braking * std::max(0.0f, along - 12)));
  }
  return want;
}

// The road the bus follows to the objective: from the point of the route's first stretch
// nearest the bus, in the right-hand lane (or the other while passing), straight at an
// objective off the town's road plan, and straight into a bay off the road from the road.
// `plan` is that lane before its corners are cut; the result cuts them short, as a 12 m bus
// must turn some metres before a junction's centre.
std::vector<Vec2> Autopilot::roadTo(const engine::guide::Way& way, Vec2 here, bool bay, std::vector<Vec2>& plan) const {
  const Vec2 goal{way.to.x, way.to.z};
  // Once the bus has cut a corner the route's nearest road may be the one it has just left,
  // so follow the route from the point on its first stretch nearest the bus.
  std::vector<Vec2> road;
  if (way.route.size() >= 2) {
    size_t best = 1;
    Vec2 from = way.route[1];
    float bestD = glm::length(from - here), walked = 0;
    for (size_t i = 2; i < way.route.size() && walked < 30; ++i) {
      const Vec2 a = way.route[i - 1], b = way.route[i];
      const Vec2 ab = b - a;
      const float len2 = glm::dot(ab, ab);
      const float u = len2 > 1e-6f ? std::clamp(glm::dot(here - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
      const Vec2 q = a + ab * u;
      if (glm::length(q - here) <= bestD + 0.5f) {
        bestD = glm::length(q - here);
        best = i;
        from = q;
      }
      walked += std::sqrt(len2);
    }
    road.push_back(from);
    for (size_t i = best; i < way.route.size(); ++i) road.push_back(way.route[i]);
  }
  if (road.empty()) road = way.route;
  const bool offPlan = way.route.size() >= 2 && glm::length(way.route[1] - here) > 15;
  if (offPlan) road = {goal};
  // A lay-by is entered along its length, as a driver pulls in: from the road beside the
  // bay's near end, not square across from the road's nearest point to its middle, which
  // puts a 12 m bus onto the kerb of the taper.
  if (bay && way.target != nullptr && way.target->area.y > 4 && road.size() >= 3 &&
      glm::length(goal - here) > way.target->area.y) {
    const Vec3 f3 = way.target->transform().forward();
    Vec2 along{f3.x, f3.z};
    if (glm::length(along) > 1e-3f) {
      along = glm::normalize(along);
      const Vec2 entry = goal - along * (way.target->area.y * 0.5f + 3.0f);
      const Vec2 a = road[road.size() - 3], b = road[road.size() - 2];
      const Vec2 ab = b - a;
      const float len2 = glm::dot(ab, ab);
      const float u = len2 > 1e-6f ? std::clamp(glm::dot(entry - a, ab) / len2, 0.0f, 1.0f) : 1.0f;
      // Only where the bay runs the way the road does and its near end lies on this stretch.
      if (glm::dot(along, ab) > 0.9f * std::sqrt(len2) && u > 0.0f && u < 1.0f) {
        road[road.size() - 2] = a + ab * u;
        road.insert(road.end() - 1, entry);
      }
    }
  }
  bool bayOnLeft = false;
  if (road.size() >= 3 && glm::length(goal - road[road.size() - 2]) > 3) {
    const Vec2 d = road[road.size() - 2] - road[road.size() - 3], g = goal - road[road.size() - 2];
    bayOnLeft = d.x * g.y - d.y * g.x > 0;
  }
  if (road.size() >= 2 && !(glm::length(goal - here) < (bayOnLeft ? 60.0f : bay ? 30.0f : 0.0f))) {
    std::vector<Vec2> lane = road;
    auto right = [](Vec2 d) {
      const float l = glm::length(d);
      return l > 1e-3f ? Vec2{d.y, -d.x} / l : Vec2{0, 0};
    };
    for (size_t i = 0; i + 1 < road.size(); ++i) {
      const Vec2 a = i > 0 ? right(road[i] - road[i - 1]) : Vec2{0, 0};
      const Vec2 b = right(road[i + 1] - road[i]);
      Vec2 n = a + b;
      if (glm::length(n) < 1e-3f) n = b;
      n = glm::normalize(n);
      const float c = std::max(0.5f, glm::dot(n, b));
      lane[i] = road[i] + n * (kLane * laneSide_ / c);
    }
    road = lane;
  }
  plan = road;
  if (road.size() >= 3) {
    std::vector<Vec2> cut{road.front()};
    for (size_t i = 1; i + 1 < road.size(); ++i) {
      const Vec2 a = road[i] - road[i - 1], b = road[i + 1] - road[i];
      const float la = glm::length(a), lb = glm::length(b);
      if (la < 0.5f || lb < 0.5f) continue;
      const float c = std::min({kCornerCut, la * 0.5f, lb * 0.5f});
      cut.push_back(road[i] - a / la * c);
      cut.push_back(road[i] + b / lb * c);
    }
    cut.push_back(road.back());
    road = cut;
  }
  return road;
}

// The point some way along the road, further at speed, measured from the rear axle round
// which the bus turns; the objective itself once it is nearer than that.
Vec2 Autopilot::aimAlong(const std::vector<Vec2>& road, Vec2 here, Vec2 forward, float lookahead, Vec2 goal) const {
  Vec2 aim = goal;
  float along = 0;
  Vec2 prev = here - forward * 2.7f;
  for (const Vec2& p : road) {
    const float seg = glm::length(p - prev);
    if (along + seg >= lookahead && seg > 1e-3f) {
      aim = prev + (p - prev) * ((lookahead - along) / seg);
      break;
    }
    along += seg;
    prev = p;
  }
  if (glm::length(goal - here) < lookahead) aim = goal;
  return aim;
}

// The speed the road allows: the cruise, slower near the objective (to a stop where it stops
// the bus), and slow enough ahead of each corner to take it, the sharper the slower.
float Autopilot::speedForRoad(const std::vector<Vec2>& plan, Vec2 here, Vec2 goal, bool bay) const {
  const float toGoal = glm::length(goal - here);
  float want = cruise;
  want = std::min(want, 3.0f + 0.5f * std::max(0.0f, toGoal - (bay ? 4.0f : 0.0f)));
  if (!bay) want = std::max(want, 7.0f);
  float dist = glm::length((plan.empty() ? goal : plan.front()) - here);
  for (size_t i = 1; i + 1 < plan.size() && dist < 60; ++i) {
    const Vec2 a = plan[i] - plan[i - 1], b = plan[i + 1] - plan[i];
    dist += glm::length(a);
    if (glm::length(a) < 0.5f || glm::length(b) < 0.5f) continue;
    const float turn = std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f));
    const float corner = std::max(3.5f, 14.0f - turn / (kPi / 2) * 10.0f);
    want = std::min(want, std::sqrt(corner * corner + 2 * braking * std::max(0.0f, dist - 6)));
  }
  return want;
}

// Something that moves ahead (a car, an opponent): keep a gap that shrinks to a stop a few
// metres behind it; held up behind something slow on a straight, pass it in the other lane
// while nothing comes the other way there, then back to the right-hand lane.
float Autopilot::keepGap(const engine::SceneObject& bus, float speed, float err, float toGoal) {
  const Vec3 at = bus.transform().position(), fwd = bus.transform().forward(), right3 = bus.transform().right();
  const float heading = std::atan2(fwd.x, fwd.z);
  float want = 1e9f;
  ahead_ = 1e9f;
  for (float side : {-1.1f, 0.0f, 1.1f}) {
    const float look = 7.0f + std::max(4.0f, speed * speed / (2 * braking) + speed * 0.6f);
    for (float turn : {0.0f, err * 0.4f}) {
      const Vec3 dir = Vec3{std::sin(heading + turn), 0, std::cos(heading + turn)};
      engine::RaycastHit hit;
      if (engine::Physics::Raycast(at + Vec3{0, 1.0f, 0} + right3 * side + fwd * 5.5f, dir, hit, look) &&
          hit.rigidbody != nullptr && &hit.rigidbody->gameObject() != &bus)
        ahead_ = std::min(ahead_, hit.distance);
    }
  }
  if (ahead_ < 1e8f) want = std::min(want, std::max(0.0f, (ahead_ - 2.5f) * 0.8f));
  // Held up behind something slow for a while on a straight: pass it in the other lane
  // while nothing comes the other way there, then back to the right-hand lane; not on the
  // way in to the objective, which a pass would reach from the wrong side.
  if (ahead_ < 16 && want < cruise * 0.5f && std::abs(err) < 0.2f && toGoal > 120) {
    if (result.time - heldUpSince_ > 3 && laneSide_ > 0) {
      engine::RaycastHit hit;
      const Vec3 left = at + Vec3{0, 1.0f, 0} - right3 * (2 * kLane) + fwd * 5.5f;
      if (!engine::Physics::Raycast(left, fwd, hit, 40.0f) || hit.rigidbody == nullptr) {
        laneSide_ = -1;
        passUntil_ = result.time + 8;
        say("passing");
      }
    }
  } else {
    heldUpSince_ = result.time;
  }
  if (laneSide_ < 0 && (result.time > passUntil_ || toGoal < 30)) laneSide_ = 1;
  return want;
}

// The pedals toward the wanted speed (the brake reverses at a standstill, so it is let go
// there), and the steering buttons toward the aim, with a dead band that widens with speed.
void Autopilot::pedalsAndWheel(float want, float speed, float err) {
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
}

// Progress: nearer the goal than ever within 12 s, or back off and try again; and straight
// away when the pedal is down and the bus does not move (against a wall).
void Autopilot::unstick(Vec2 here, float speed, float toGoal) {
  if (held_[0] != "Race" || std::abs(speed) > 0.3f) stuckSince_ = result.time;
  if (toGoal < bestDistance_ - 0.5f) {
    bestDistance_ = toGoal;
    progressAt_ = result.time;
  }
  if ((result.time - progressAt_ > 12 && std::abs(speed) < 1.0f) || result.time - stuckSince_ > 2.5) {
    stuckSince_ = result.time;
    say("backing up");
    reverseUntil_ = result.time + 5;
    reverseFrom_ = here;
    progressAt_ = result.time;
    bestDistance_ = 1e9f;
  }
}

// Driving in town: to the objective the guide points at, along the roads. What the objective
// is decides how it is met: a stop, a bay or a car to pull up behind is driven into slowly
// and stopped at; a gate or a finish is driven through.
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

  const Vec2 here{at.x, at.z};
  const Vec2 goal{way.to.x, way.to.z};
  const bool bay = way.target->stopsTheBus();
  std::vector<Vec2> plan;
  const std::vector<Vec2> road = roadTo(way, here, bay, plan);
  const Vec3 fwd = bus->transform().forward();
  const Vec2 aim = aimAlong(road, here, Vec2{fwd.x, fwd.z}, 9.0f + std::abs(speed) * 0.9f, goal);
  const float toGoal = glm::length(goal - here);
  const float heading = std::atan2(fwd.x, fwd.z);
  const Vec2 d = aim - (here - Vec2{fwd.x, fwd.z} * 2.7f);
  const float err = wrapAngle(std::atan2(d.x, d.y) - heading);

  // Reversing out of a wall: a while on the brake (which reverses at a standstill), wheels
  // turned the other way.
  if (result.time < reverseUntil_ && glm::length(here - reverseFrom_) < 4) {
    hold("Brake");
    hold(err > 0 ? "Left" : "Right");
    return;
  }

  float want = speedForRoad(plan, here, goal, bay);
  want = std::min(want, keepGap(*bus, speed, err, toGoal));
  want = std::min(want, waitForCrossingHurdles(*bus, speed, dt));
  if (std::abs(err) > 0.35f) want = std::min(want, 6.0f);
  if (std::abs(err) > 1.2f) want = std::min(want, 3.5f);
  // Creep the last metres: a tight bay's marker wants the bus's middle within a metre of it.
  if (bay && toGoal < 5) want = std::min(want, 0.5f + 0.5f * toGoal);
  if (bay && toGoal < 1.0f) want = 0;
  pedalsAndWheel(want, speed, err);
  unstick(here, speed, toGoal);

  if (trace && std::fmod(result.time, 1.0) < dt)
    for (float side : {-1.2f, 0.0f, 1.2f}) {
      const Vec3 r = bus->transform().right();
      engine::RaycastHit hit;
      if (engine::Physics::Raycast(at + Vec3{0, 1.0f, 0} + r * side, fwd, hit, 12.0f))
        say("  ray " + fmt(side) + " hits " + hit.transform()->gameObject().path() + " at " + fmt(hit.distance));
    }
  if (trace && std::fmod(result.time, 1.0) < dt)
    say("at " + fmt(at.x) + "," + fmt(at.z) + " v=" + fmt(speed) + " goal " + fmt(goal.x) + "," + fmt(goal.y) +
        " d=" + fmt(toGoal) + " err=" + fmt(err, 2) + " want=" + fmt(want) + " aim " + fmt(aim.x) + "," + fmt(aim.y) +
        " what " + engine::guideWhatName(way.target->what));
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
    // Back into the bus once the walk is over: not while the guide still points somewhere
    // to walk to (the game offers the way back in as soon as one is out).
    if (!pressed && walkDone())
      for (const char* path : {"Canvas/HUD/OnFoot/EnterCar", "Canvas/HUD/OnFoot/ValetEnterCar"})
        if (!pressed && pressShown(path)) pressed = true;
    if (!pressed)
      if (engine::SceneObject* hud = w.findPath("Canvas/HUD")) {
        std::vector<engine::SceneObject*> doors;
        buttonsNamed(*hud, "OK", doors);
        buttonsNamed(*hud, "Yes", doors);
        buttonsNamed(*hud, "Door", doors);
        buttonsNamed(*hud, "StopCar", doors);
        for (engine::SceneObject* d : doors)
          if (!pressed) pressed = pressShown(d->path());
      }
    // Out of the bus only once the game has taken the wheel (a bay's takeover).
    if (!pressed && !shown(w.findPath("Canvas/HUD/Racing Controls"))) pressed = pressShown("Canvas/HUD/OnFoot/ExitCar");
    if (pressed) lastPress_ = result.time;
  }

  if (trace && std::fmod(result.time, 5.0) < 0.017)
    if (engine::SceneObject* hud = w.findPath("Canvas/HUD")) {
      std::vector<engine::SceneObject*> all;
      buttonsNamed(*hud, "", all);
      std::string names;
      for (auto* b : all) names += " " + b->path().substr(11);
      say("buttons:" + names);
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
  if (!shown(w.findPath("Canvas/HUD/Racing Controls"))) {
    // The game has the bus (a countdown, a bay's takeover): nothing is held, and waiting is
    // not being stuck.
    if (!held_[0].empty() || !held_[1].empty()) releaseAll();
    stuckSince_ = progressAt_ = result.time;
    return;
  }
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
  store.SetInt("totalLevels" + std::to_string(mode),
               std::max(level, store.GetInt("totalLevels" + std::to_string(mode), 1)));
  if (store.GetInt("SelectedBus", 0) < 1) store.SetInt("SelectedBus", 1);
  store.SetInt("Controls", 2);
  if (!world.LoadScene("GamePlay")) return 2;
  engine::SceneObject& host = world.createObject("Autopilot");
  world.DontDestroyOnLoad(host);
  auto& pilot = host.AddComponent<Autopilot>();
  pilot.trace = std::getenv("BUSGAME_AUTOPILOT_TRACE") != nullptr;
  pilot.out = &out;
  // Against the clock and in the race the bus is driven hard; in town with the fares aboard,
  // steadily.
  if (mode == 2) {
    pilot.cruise = 22;
    pilot.braking = 4;
  }
  out << "autopilot: mode " << mode << " level " << level << std::endl;
  const double dt = 1.0 / 60.0;
  for (long frame = 0; frame < 60L * 60 * 30 && !pilot.result.finished; ++frame) world.frame(dt);
  world.appQuit();
  return pilot.result.won ? 0 : 1;
}

}  // namespace app
