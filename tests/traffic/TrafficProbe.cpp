// The traffic of a time-trial level watched on every physics step, with the bus standing at
// its start or driven by the autopilot:
//   busgame_trafficprobe LEVEL standing|autopilot [SECONDS]
// It fails (exit 1, what and where on stdout) when two cars' body boxes overlap by more than
// 5 cm, when a car's box touches the standing bus's, when the standing bus is moved more than
// 5 cm or turned more than half a degree, when a car never reaches a destination, or when one
// stands more than 30 s with nothing standing just ahead of it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/Options.h"
#include "app/Setup.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "game/missions/TargetTraffic.h"
#include "game/progress/TimeTrialScript.h"

namespace {

using engine::Vec2;
using engine::Vec3;

struct Box {
  Vec2 c, f;  // centre, forward (unit)
  float hl = 0, hw = 0;
};

Box boxOf(const engine::BoxCollider& b) {
  const engine::Transform& t = b.transform();
  const Vec3 c = t.transformPoint(b.center);
  const Vec3 f = t.forward();
  const Vec3 sc = t.lossyScale();
  const Vec3 size = b.size;
  Box o;
  o.c = {c.x, c.z};
  o.f = glm::normalize(Vec2(f.x, f.z));
  o.hl = std::abs(size.z * sc.z) * 0.5f;
  o.hw = std::abs(size.x * sc.x) * 0.5f;
  return o;
}

// How deep two boxes overlap in the ground plane (separating axes); <= 0 when apart.
float overlap(const Box& a, const Box& b) {
  const Vec2 axes[4] = {a.f, {a.f.y, -a.f.x}, b.f, {b.f.y, -b.f.x}};
  float depth = 1e9f;
  const Vec2 d = b.c - a.c;
  for (const Vec2& ax : axes) {
    auto extent = [&ax](const Box& x) {
      const Vec2 s(x.f.y, -x.f.x);
      return std::abs(glm::dot(x.f, ax)) * x.hl + std::abs(glm::dot(s, ax)) * x.hw;
    };
    depth = std::min(depth, extent(a) + extent(b) - std::abs(glm::dot(d, ax)));
  }
  return depth;
}

const engine::BoxCollider* bodyOf(const engine::SceneObject& o) {
  const engine::BoxCollider* best = nullptr;
  float area = 0;
  for (engine::BoxCollider* b : o.GetComponentsInChildren<engine::BoxCollider>(true)) {
    if (b->isTrigger) continue;
    const Vec3 s = b->size;
    if (s.x * s.z > area) {
      area = s.x * s.z;
      best = b;
    }
  }
  return best;
}

struct CarWatch {
  engine::NavMeshAgent* agent = nullptr;
  const engine::BoxCollider* body = nullptr;
  const game::TargetTraffic* wander = nullptr;
  bool arrived = false;
  int arrivals = 0;
  float stoodTotal = 0;
  bool queuedAtEnd = false;
  float standing = 0, longestLoneStand = 0;
  const engine::Transform* lastTarget = nullptr;
};

class Probe : public engine::Subsystem {
 public:
  explicit Probe(engine::World& w, bool standing) : world_(w), standing_(standing) {}
  void fixedStep(float dt) override {
    if (dt <= 0) return;
    if (cars_.empty()) collect();
    t_ += dt;
    std::vector<Box> boxes;
    boxes.reserve(cars_.size());
    for (CarWatch& c : cars_) boxes.push_back(boxOf(*c.body));
    for (std::size_t i = 0; i < cars_.size(); ++i) {
      if (!cars_[i].agent->gameObject().activeInHierarchy()) continue;
      for (std::size_t j = i + 1; j < cars_.size(); ++j) {
        if (!cars_[j].agent->gameObject().activeInHierarchy()) continue;
        const float d = overlap(boxes[i], boxes[j]);
        if (d > 0.05f) {
          if (overlaps_ < 2)
            std::printf("  at (%.1f %.1f) heading (%.2f %.2f) and (%.1f %.1f) heading (%.2f %.2f)\n", boxes[i].c.x,
                        boxes[i].c.y, boxes[i].f.x, boxes[i].f.y, boxes[j].c.x, boxes[j].c.y, boxes[j].f.x,
                        boxes[j].f.y);
          note(cars_[i], cars_[j], d);
        }
      }
    }
    if (bus_ != nullptr) {
      const Box b = boxOf(*busBody_);
      for (std::size_t i = 0; i < cars_.size(); ++i) {
        const float d = overlap(boxes[i], b);
        if (standing_ && t_ > 1) closestToBus_ = std::min(closestToBus_, -d);
        if (standing_ && d > 0) {
          ++busTouches_;
          if (busTouches_ < 5)
            std::printf("t %.2f: %s touches the standing bus (%.3f m)\n", t_,
                        cars_[i].agent->gameObject().path().c_str(), d);
        }
      }
      if (std::getenv("PROBE_BUS") && std::fmod(t_, 5.0) < dt)
        for (std::size_t i = 0; i < cars_.size(); ++i)
          if (glm::distance(boxes[i].c, b.c) < 20)
            std::printf("  t %.0f bus (%.1f %.1f) near %s (%.1f %.1f) v %.1f\n", t_, b.c.x, b.c.y,
                        cars_[i].agent->gameObject().path().c_str(), boxes[i].c.x, boxes[i].c.y,
                        glm::length(cars_[i].agent->velocity()));
      const Vec3 p = bus_->transform().position();
      const float yaw = bus_->transform().eulerAngles().y;
      if (t_ >= 5 && !haveRef_) {
        haveRef_ = true;
        busRef_ = p;
        yawRef_ = yaw;
      }
      if (haveRef_ && t_ <= 125) {
        busMoved_ = std::max(busMoved_, glm::length(Vec2(p.x - busRef_.x, p.z - busRef_.z)));
        float dy = std::fmod(std::abs(yaw - yawRef_), 360.0f);
        busTurned_ = std::max(busTurned_, std::min(dy, 360 - dy));
      }
    }
    for (std::size_t i = 0; i < cars_.size(); ++i) {
      CarWatch& c = cars_[i];
      if (c.wander != nullptr && c.lastTarget != nullptr && c.wander->currentlyTargeted.get() != c.lastTarget) {
        c.arrived = true;
        ++c.arrivals;
      }
      if (c.wander != nullptr) c.lastTarget = c.wander->currentlyTargeted.get();
      const Vec3 v = c.agent->velocity();
      if (const char* w = std::getenv("PROBE_TRACE"); w && c.agent->gameObject().name == w && std::fmod(t_, 5.0) < dt)
        std::printf("  t %.0f at (%.1f %.1f) v %.1f, %.1f m to go, dest (%.0f %.0f)\n", t_, boxes[i].c.x, boxes[i].c.y,
                    glm::length(v), c.agent->remainingDistance(), c.agent->destination().x, c.agent->destination().z);
      if (glm::length(Vec2(v.x, v.z)) < 0.3f && c.agent->gameObject().activeInHierarchy()) {
        c.standing += dt;
        c.stoodTotal += dt;
        c.queuedAtEnd = queueing(i, boxes);
        if (c.standing > 30 && !c.queuedAtEnd) c.longestLoneStand = std::max(c.longestLoneStand, c.standing);
      } else {
        c.standing = 0;
      }
    }
  }

  // Something standing just ahead of car i: the bus, or a car.
  bool queueing(std::size_t i, const std::vector<Box>& boxes) const {
    const Box& me = boxes[i];
    auto ahead = [&me](const Box& o) {
      const Vec2 d = o.c - me.c;
      const float along = glm::dot(d, me.f);
      const float across = std::abs(d.x * me.f.y - d.y * me.f.x);
      return along > 0 && along < me.hl + o.hl + 12 && across < 4;
    };
    if (bus_ != nullptr && ahead(boxOf(*busBody_))) return true;
    for (std::size_t j = 0; j < boxes.size(); ++j)
      if (j != i && ahead(boxes[j])) return true;
    // A road-works cart has no body box: its disc.
    for (const engine::NavMeshAgent* a : world_.findObjectsOfType<engine::NavMeshAgent>()) {
      if (bodyOf(a->gameObject()) != nullptr || !a->gameObject().activeInHierarchy()) continue;
      const Vec3 p = a->transform().position();
      Box disc;
      disc.c = {p.x, p.z};
      disc.f = {0, 1};
      disc.hl = disc.hw = a->radius;
      if (ahead(disc)) return true;
    }
    return false;
  }

  int report(double seconds) const {
    int failures = 0;
    std::printf("cars %zu, overlaps deeper than 5 cm: %d (deepest %.3f m)\n", cars_.size(), overlaps_, deepest_);
    failures += overlaps_ > 0;
    if (standing_) {
      std::printf("standing bus: touched %d times, moved %.3f m, turned %.2f deg, nearest car %.2f m off\n",
                  busTouches_, busMoved_, busTurned_, closestToBus_);
      failures += busTouches_ > 0 || busMoved_ >= 0.05f || busTurned_ >= 0.5f;
      if (seconds >= 300)
        for (const CarWatch& c : cars_)
          // A car shut in behind a bus and cars that fill both lanes (the race's grid) waits there.
          if (c.wander != nullptr && c.wander->targetPathArrayDestintations.size() > 1 && !c.arrived &&
              !(c.standing > 60 && c.queuedAtEnd)) {
            std::printf("%s never reached a destination (at %.1f %.1f, standing %.1f s, %.1f m to go)\n",
                        c.agent->gameObject().path().c_str(), c.agent->transform().position().x,
                        c.agent->transform().position().z, c.standing, c.agent->remainingDistance());
            ++failures;
          }
    }
    if (std::getenv("PROBE_CARS"))
      for (const CarWatch& c : cars_)
        std::printf("  %s: %d arrivals, stood %.0f s\n", c.agent->gameObject().path().c_str(), c.arrivals,
                    c.stoodTotal);
    for (const CarWatch& c : cars_)
      if (c.longestLoneStand > 0) {
        std::printf("%s stood %.1f s with nothing ahead\n", c.agent->gameObject().path().c_str(), c.longestLoneStand);
        ++failures;
      }
    return failures;
  }

 private:
  void collect() {
    for (engine::NavMeshAgent* a : world_.findObjectsOfType<engine::NavMeshAgent>()) {
      const engine::BoxCollider* b = bodyOf(a->gameObject());
      if (b == nullptr || !a->gameObject().activeInHierarchy()) continue;
      CarWatch c;
      c.agent = a;
      c.body = b;
      c.wander = a->gameObject().GetComponent<game::TargetTraffic>();
      cars_.push_back(c);
    }
    for (engine::NavMeshObstacle* o : world_.findObjectsOfType<engine::NavMeshObstacle>())
      if (o->isActiveAndEnabled()) {
        bus_ = &o->gameObject();
        busBody_ = bodyOf(*bus_);
        if (busBody_ != nullptr) break;
        bus_ = nullptr;
      }
  }
  void note(const CarWatch& a, const CarWatch& b, float d) {
    ++overlaps_;
    if (d > deepest_) deepest_ = d;
    if (overlaps_ <= 5)
      std::printf("t %.2f: %s and %s overlap by %.3f m\n", t_, a.agent->gameObject().path().c_str(),
                  b.agent->gameObject().path().c_str(), d);
  }
  engine::World& world_;
  bool standing_;
  double t_ = 0;
  std::vector<CarWatch> cars_;
  engine::SceneObject* bus_ = nullptr;
  const engine::BoxCollider* busBody_ = nullptr;
  int overlaps_ = 0, busTouches_ = 0;
  float deepest_ = 0;
  bool haveRef_ = false;
  Vec3 busRef_{0, 0, 0};
  float yawRef_ = 0, busMoved_ = 0, busTurned_ = 0, closestToBus_ = 1e9f;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: busgame_trafficprobe LEVEL standing|autopilot [SECONDS]\n");
    return 2;
  }
  const int level = std::atoi(argv[1]);
  const bool standing = std::string(argv[2]) == "standing";
  const double seconds = argc > 3 ? std::atof(argv[3]) : 300;
  engine::Log::setQuiet(true);
  engine::World world;
  app::Options opts;
  opts.headless = true;
  opts.scenario = "probe";
  if (!app::setUp(world, opts)) return 2;
  Probe probe(world, standing);
  world.addSubsystem(&probe);
  int status = 0;
  if (standing) {
    world.store().SetInt("SelectedMode", 2);
    world.store().SetInt("CurrentLevel2", level);
    world.store().SetInt("totalLevels2", 5);
    world.store().SetInt("SelectedBus", 1);
    if (!world.LoadScene("GamePlay")) return 2;
    const double dt = 1.0 / 30;
    for (double t = 0; t < seconds; t += dt) {
      // The clock would end the level long before the traffic has been watched enough.
      game::TimeTrialScript::currenttime = std::max(game::TimeTrialScript::currenttime, 600.0f);
      world.frame(dt);
    }
  } else {
    std::ostringstream log;
    status = app::runAutopilot(world, 2, level, log);
    if (status != 0) std::printf("the autopilot did not win:\n%s", log.str().c_str());
  }
  const int failures = probe.report(seconds);
  world.removeSubsystem(&probe);
  return failures > 0 || status != 0 ? 1 : 0;
}
