#include "kit/VehicleController.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <sstream>

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/world/RoadNetwork.h"

namespace kit {

namespace {

constexpr float kGravity = 9.81f;
// Below this a reversed pedal changes direction instead of braking (m/s).
constexpr float kDirectionChangeSpeed = 1.0f;
// The steering's ease-in: a + b s, where ln(1 + b / a) = b so that full lock takes steerTime.
constexpr float kEaseStart = 0.35f;
constexpr float kEaseGrowth = 1.83f;

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
std::string number(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
float clampInput(float v, float lo, float hi) { return std::clamp(finiteOr(v, 0), lo, hi); }

// Full force up to 85 % of the top speed, none at it.
float forceFade(float speed, float top) {
  if (!(top > 0)) return 0;
  return std::clamp((top - speed) / (0.15f * top), 0.0f, 1.0f);
}

}  // namespace

void VehicleWheel::describe(engine::Fields<VehicleWheel>& f) {
  f.field("position", &VehicleWheel::position)
      .field("radius", &VehicleWheel::radius)
      .field("steer", &VehicleWheel::steer)
      .field("drive", &VehicleWheel::drive);
}

std::vector<VehicleWheel> VehicleController::defaultWheels() {
  // A 12 m bus: 6 m wheelbase, 2.7 m front overhang, twin rear tyres. Hanging free the wheels
  // sit 0.1 m low, which the bus's weight takes up, leaving its origin on the road.
  return {
      {{-1.05f, 0.4f, 3.3f}, 0.5f, true, false}, {{1.05f, 0.4f, 3.3f}, 0.5f, true, false},
      {{-1.2f, 0.4f, -2.7f}, 0.5f, false, true}, {{-0.85f, 0.4f, -2.7f}, 0.5f, false, true},
      {{0.85f, 0.4f, -2.7f}, 0.5f, false, true}, {{1.2f, 0.4f, -2.7f}, 0.5f, false, true},
  };
}

engine::Rigidbody* VehicleController::body() {
  if (!body_) body_ = gameObject().GetComponent<engine::Rigidbody>();
  return body_.get();
}

void VehicleController::Awake() {
  if (engine::Registry::instance().kindOf<engine::Rigidbody>() == nullptr) {
    complain("the physics kinds are not registered (engine::registerPhysicsKinds), so the bus cannot drive");
    return;
  }
  engine::Rigidbody* rb = body();
  if (rb == nullptr) {
    rb = &gameObject().AddComponent<engine::Rigidbody>();
    body_ = rb;
  }
  if (gameObject().GetComponentsInChildren<engine::Collider>(true).empty()) {
    auto& box = gameObject().AddComponent<engine::BoxCollider>();
    box.center = bodyCenter;
    box.size = bodySize;
  }
  // Where the nose is, for looking for a wall in front of it.
  noseZ_ = 0;
  for (engine::BoxCollider* box : gameObject().GetComponentsInChildren<engine::BoxCollider>(true)) {
    const engine::Vec3 local = transform().inverseTransformPoint(box->transform().transformPoint(box->center));
    noseZ_ = std::max(noseZ_, local.z + 0.5f * std::fabs(engine::Vec3(box->size).z));
  }
  if (!(noseZ_ > 0) || !std::isfinite(noseZ_)) noseZ_ = 0.5f * bodySize.z;
  applyTuning(*rb);
}

void VehicleController::complain(const std::string& what) {
  if (what == complaint_) return;
  complaint_ = what;
  if (what.empty()) return;
  const std::string& scene = world().sceneName();
  engine::Log::Error("scene " + (scene.empty() ? std::string("(none)") : scene) + ", object " + gameObject().path() +
                     ", VehicleController: " + what);
}

void VehicleController::applyTuning(engine::Rigidbody& rb) {
  // Bad tuning from a scene is reported once and replaced, so the bus still drives.
  std::string problem;
  auto note = [&](const std::string& what) {
    if (problem.empty()) problem = what;
  };
  float m = mass;
  if (!(std::isfinite(m) && m > 0)) {
    note("mass must be positive, found " + number(mass) + "; 11000 is used");
    m = 11000;
  }
  rb.mass = m;
  rb.angularDrag = std::max(0.0f, finiteOr(angularDrag, 0));
  rb.centerOfMass = std::isfinite(centerOfMass.x + centerOfMass.y + centerOfMass.z) ? centerOfMass : engine::Vec3(0);

  const engine::SuspensionSetup fallback;
  engine::SuspensionSetup s = suspension;
  auto check = [&](float& v, float def, bool allowZero, const char* name) {
    if (std::isfinite(v) && (v > 0 || (allowZero && v == 0))) return;
    note(std::string("suspension.") + name + (allowZero ? " must be zero or more" : " must be positive") + ", found " +
         number(v) + "; " + number(def) + " is used");
    v = def;
  };
  check(s.restLength, fallback.restLength, false, "restLength");
  check(s.maxTravel, fallback.maxTravel, true, "maxTravel");
  check(s.stiffness, fallback.stiffness, false, "stiffness");
  check(s.damping, fallback.damping, true, "damping");
  check(s.friction, fallback.friction, true, "friction");
  check(s.rollInfluence, fallback.rollInfluence, true, "rollInfluence");

  std::vector<engine::WheelSetup>& setups = setups_;  // kept between steps: no allocation per step
  setups.clear();
  simWheel_.assign(wheels.size(), wheels.size());
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    const VehicleWheel& w = wheels[i];
    const engine::Vec3& p = w.position;
    if (!(std::isfinite(w.radius) && w.radius > 0) || !std::isfinite(p.x + p.y + p.z)) {
      note("wheels[" + std::to_string(i) + "] needs a finite position and a positive radius; the wheel is left out");
      continue;
    }
    simWheel_[i] = setups.size();
    setups.push_back({w.position, w.radius});
  }
  complain(problem);
  sim_.configure(rb, setups, s);
}

void VehicleController::FixedUpdate() {
  engine::Rigidbody* rb = body();
  speed_ = rb ? glm::dot(rb->velocity, transform().forward()) : 0.0f;
  if (processInput) store().SetFloat("BusSpeed", speed_);
  if (rb == nullptr) {
    complain("there is no Rigidbody on the bus, so it cannot drive");
    return;
  }
  applyTuning(*rb);

  const float throttle = processInput ? clampInput(throttleInput, -1, 1) : 0;
  const float wantedSteer = processInput ? clampInput(steerInput, -1, 1) : 0;
  const float brakePedal = processInput ? clampInput(brakeInput, 0, 1) : 1;
  const float handbrake = processInput ? clampInput(handbrakeInput, 0, 1) : 0;
  const float driveForce = std::max(0.0f, finiteOr(maxDriveForce, 0));
  const float brakeForce = std::max(0.0f, finiteOr(maxBrakeForce, 0));

  // A pedal against the direction of travel brakes until the bus has all but stopped.
  float drive = 0;
  float brake = brakePedal * brakeForce;
  if (throttle > 0) {
    if (speed_ < -kDirectionChangeSpeed)
      brake = std::max(brake, throttle * brakeForce);
    else
      drive = throttle * driveForce * forceFade(speed_, maxSpeedForward / 3.6f);
  } else if (throttle < 0) {
    if (speed_ > kDirectionChangeSpeed)
      brake = std::max(brake, -throttle * brakeForce);
    else
      drive = throttle * driveForce * forceFade(-speed_, maxSpeedReverse / 3.6f);
  }
  if (brake > 0) drive = 0;

  // Steering: the sharpest turn the speed allows, then each steered wheel on its own circle
  // round a centre in line with the rear axle.
  float rearZ = 0, frontZ = 0;
  int rearCount = 0, frontCount = 0;
  for (const VehicleWheel& w : wheels) {
    if (w.steer) {
      frontZ += w.position.z;
      ++frontCount;
    } else {
      rearZ += w.position.z;
      ++rearCount;
    }
  }
  rearZ = rearCount ? rearZ / static_cast<float>(rearCount) : 0;
  const float wheelbase = frontCount ? frontZ / static_cast<float>(frontCount) - rearZ : 0;
  float limit = std::clamp(finiteOr(maxSteerAngle, 0), 0.0f, 80.0f);
  const float v2 = speed_ * speed_;
  if (maxLateralAcceleration > 0 && wheelbase > 0 && v2 > 0.01f)
    limit = std::min(limit, std::atan(wheelbase * maxLateralAcceleration / v2) * engine::math::kRad2Deg);
  {
    // Towards the centre (or across it) at the return rate, away from it at the steering rate.
    const float dt = time().fixedDeltaTime;
    const bool outward = wantedSteer * steer_ >= 0 && std::fabs(wantedSteer) > std::fabs(steer_);
    const float seconds = finiteOr(outward ? steerTime : steerReturnTime, 0);
    float step = seconds > 0 ? dt / seconds : 2.0f;
    // Outward the rate grows with the lock already on (ds/dt = (a + b s) / steerTime, with
    // a and b chosen so that 0 to 1 still takes steerTime): a 0.1 s tap gives a sixth of
    // full lock, not a third.
    if (outward && seconds > 0) step *= kEaseStart + kEaseGrowth * std::fabs(steer_);
    steer_ += std::clamp(wantedSteer - steer_, -step, step);
  }
  steerAngle_ = steer_ * limit;
  const float tanMean = std::tan(steerAngle_ * engine::math::kDeg2Rad);
  const float turnRadius = std::fabs(tanMean) > 1e-5f ? wheelbase / tanMean : 0;  // signed, + to the right

  const float rolling = std::max(0.0f, finiteOr(rollingResistance, 0)) * rb->mass * kGravity /
                        static_cast<float>(std::max<std::size_t>(wheels.size(), 1));
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    const VehicleWheel& w = wheels[i];
    float angle = 0;
    if (w.steer && turnRadius != 0) {
      // The wheel on the inside of the turn is nearer the centre and steers more.
      const float side = turnRadius > 0 ? 1.0f : -1.0f;
      angle = side * std::atan2(w.position.z - rearZ, std::fabs(turnRadius) - side * w.position.x);
      angle = std::clamp(angle, -80 * engine::math::kDeg2Rad, 80 * engine::math::kDeg2Rad);
    }
    float wheelBrake = std::max(brake, rolling);
    if (!w.steer) wheelBrake = std::max(wheelBrake, handbrake * brakeForce);
    const float wheelDrive = w.drive && brake <= 0 && handbrake <= 0 ? drive : 0;
    if (simWheel_[i] < sim_.wheelCount())
      sim_.setWheel(simWheel_[i], angle, wheelDrive, wheelDrive != 0 ? 0 : wheelBrake);
  }

  keepUpright(*rb);
  pivotOffWall(wantedSteer, throttle, time().fixedDeltaTime);
  swingAlongWall(*rb, time().fixedDeltaTime);
  holdStreet(*rb, wantedSteer);
  const float aero = std::max(0.0f, finiteOr(aeroDrag, 0));
  rb->AddForce(-aero * glm::length(rb->velocity) * rb->velocity);
}

void VehicleController::keepUpright(engine::Rigidbody& rb) {
  const float rate = finiteOr(antiRoll, 0);
  if (!(rate > 0) || rb.isKinematic) return;
  const engine::Vec3 ahead = transform().forward();
  // Nose or tail up (a ramp's lip, a fall) there is no lean to speak of.
  if (std::fabs(ahead.y) > 0.7f) return;
  // The lean: the bus's up against the vertical, both seen along the bus's length.
  const engine::Vec3 up = transform().up() - ahead * glm::dot(transform().up(), ahead);
  const engine::Vec3 vertical = engine::Vec3(0, 1, 0) - ahead * ahead.y;
  const float lean = std::atan2(glm::dot(glm::cross(vertical, up), ahead), glm::dot(vertical, up));
  if (std::fabs(lean) > 50 * engine::math::kDeg2Rad) return;
  const float rolling = glm::dot(rb.angularVelocity, ahead);
  rb.angularVelocity += ahead * (-lean * rate - rolling);
}

void VehicleController::swingAlongWall(engine::Rigidbody& rb, float dt) {
  if (scrapeLeft_ <= 0 || rb.isKinematic) return;
  scrapeLeft_ -= dt;
  const engine::Vec3 f = transform().forward();
  const float heading = std::atan2(f.x, f.z);
  const float along = std::atan2(scrapeAlong_.x, scrapeAlong_.z);
  const float err = engine::math::deltaAngle(heading * engine::math::kRad2Deg, along * engine::math::kRad2Deg) *
                    engine::math::kDeg2Rad;
  if (std::fabs(err) < 0.03f) {
    scrapeLeft_ = 0;
    return;
  }
  // Turned on the spot by the contact rather than by the tyres, which would hold the nose
  // against the wall: set the yaw rate each step, as keepUpright does for the roll.
  rb.angularVelocity.y = std::clamp(err * 6.0f, -1.5f, 1.5f);
}

bool VehicleController::wallAhead(engine::Vec3& normal) {
  // From just in front of the nose forward, and, in case the nose is already pressed into
  // the wall, from a little inside the wall back toward the bus (a building's faces are hit
  // from either side; only the wall's line is wanted, not which way it faces).
  const engine::Transform& t = transform();
  const engine::Vec3 f = t.forward();
  const engine::Vec3 right = t.right();
  for (float across : {0.0f, -0.8f, 0.8f, -1.2f, 1.2f}) {
    const engine::Vec3 nose = t.position() + t.up() * 1.2f + right * across + f * noseZ_;
    engine::RaycastHit hit;
    if ((engine::Physics::Raycast(nose + f * 0.02f, f, 0.8f, engine::Physics::DefaultRaycastLayers, hit) &&
         hit.rigidbody == nullptr) ||
        (engine::Physics::Raycast(nose + f * 0.6f, -f, 0.58f, engine::Physics::DefaultRaycastLayers, hit) &&
         hit.rigidbody == nullptr)) {
      normal = engine::Vec3(hit.normal.x, 0, hit.normal.z);
      if (glm::length(normal) < 0.5f) continue;
      normal = glm::normalize(normal);
      return true;
    }
  }
  return false;
}

void VehicleController::pivotOffWall(float wantedSteer, float throttle, float dt) {
  // Nose against a wall, the wheels turned and the accelerator down, and going nowhere: the
  // player wants off it, so the bus swings round along the wall to the side it is steered,
  // as a glancing hit does, instead of standing with its tyres pushing it into the bricks.
  const bool pushing = scrapeLeft_ <= 0 && std::fabs(wantedSteer) >= 0.3f && throttle > 0 && std::fabs(speed_) < 0.7f;
  stuckFor_ = pushing ? stuckFor_ + dt : 0;
  if (stuckFor_ < 0.3f) return;
  stuckFor_ = 0;
  engine::Vec3 n;
  if (!wallAhead(n)) return;
  engine::Vec3 f = transform().forward();
  f.y = 0;
  if (glm::length(f) < 0.5f) return;
  f = glm::normalize(f);
  const engine::Vec3 right(f.z, 0, -f.x);  // the bus's right on the ground (+x for a bus facing +z)
  engine::Vec3 along(n.z, 0, -n.x);
  if (glm::dot(along, right) * wantedSteer < 0) along = -along;
  // Past about 115 degrees it is a turn round, not a pivot: reversing is the way out.
  if (glm::dot(along, f) < -0.42f) return;
  scrapeAlong_ = along;
  scrapeLeft_ = 1.2f;
}

bool VehicleController::streetHeading(float& street) const {
  const engine::RoadNetwork* net = roads_.get();
  if (net == nullptr) return false;
  const engine::Vec3 p = transform().position();
  const engine::RoadNetwork::Spot spot = net->nearest({p.x, p.z});
  if (spot.edge < 0 || spot.distance > net->width * 0.5f + 2) return false;
  const engine::Vec2 a = net->node(static_cast<std::size_t>(net->edges[2 * spot.edge]));
  const engine::Vec2 b = net->node(static_cast<std::size_t>(net->edges[2 * spot.edge + 1]));
  street = std::atan2(b.x - a.x, b.y - a.y) * engine::math::kRad2Deg;
  return true;
}

// Off the town's roads a bus may run along a deck (a stunt track's long straight boxes, a
// bridge of planks): the way on is the deck's long side, so a key tap on a narrow deck does
// not leave the bus drifting off its edge.
bool VehicleController::deckHeading(float& street) const {
  for (std::size_t i = 0; i < sim_.wheelCount(); ++i) {
    const engine::WheelState& w = sim_.wheel(i);
    const auto* box = w.grounded ? dynamic_cast<const engine::BoxCollider*>(w.ground) : nullptr;
    if (box == nullptr || box->isTrigger) continue;
    const engine::Transform& t = box->transform();
    const engine::Vec3 scale = t.lossyScale();
    const float across = std::fabs(box->size.get().x * scale.x), along = std::fabs(box->size.get().z * scale.z);
    engine::Vec3 way;
    if (along >= 2.5f * across)
      way = t.forward();
    else if (across >= 2.5f * along)
      way = t.right();
    else
      continue;
    if (std::fabs(way.y) > 0.3f) continue;
    street = std::atan2(way.x, way.z) * engine::math::kRad2Deg;
    return true;
  }
  return false;
}

void VehicleController::holdStreet(engine::Rigidbody& rb, float wantedSteer) {
  const float band = finiteOr(straightAssist, 0);
  if (!(band > 0) || rb.isKinematic || wantedSteer != 0 || std::fabs(steer_) > 0.02f || speed_ < 3 || scrapeLeft_ > 0)
    return;
  if (!roadsLooked_ || (roads_.get() != nullptr && !roads_->enabled())) {
    roads_ = engine::roads::find(world());
    roadsLooked_ = true;
  }
  const engine::Vec3 f = transform().forward();
  if (std::fabs(f.y) > 0.3f) return;  // on a ramp's lip or falling, not driving down a street
  float street = 0;
  if (!streetHeading(street) && !deckHeading(street)) return;
  const float heading = std::atan2(f.x, f.z) * engine::math::kRad2Deg;
  float err = engine::math::deltaAngle(heading, street);
  if (std::fabs(err) > 90) err = engine::math::deltaAngle(heading, street + 180);
  if (std::fabs(err) > std::min(band, 30.0f)) return;
  // Eased out over about a second; the yaw rate is set each step, as keepUpright does for
  // the roll, so the bus neither overshoots nor swings back.
  const float rate = std::clamp(err * engine::math::kDeg2Rad * 1.5f, -0.15f, 0.15f);
  rb.angularVelocity.y += (rate - rb.angularVelocity.y) * 0.5f;
}

void VehicleController::OnCollisionEnter(engine::Collision& c) {
  // Only scenery, which has no body of its own; cars and props push back by themselves.
  if (c.rigidbody() != nullptr || c.contactCount() == 0 || !(bumpRestitution > 0)) return;
  engine::Rigidbody* rb = body();
  if (rb == nullptr) return;
  engine::Vec3 n = c.GetContact(0).normal;
  n.y = 0;  // a wall, not the ground or a ceiling
  const float len = glm::length(n);
  if (len < 0.5f) return;
  n /= len;
  const float into = glm::dot(c.relativeVelocity, n);  // negative while closing in
  if (into > -1.0f) return;
  // Scraped at a shallow angle: swing round along the wall, the way the bus was going.
  engine::Vec3 f = transform().forward();
  f.y = 0;
  if (glm::length(f) > 0.5f && speed_ > 1.0f) {
    f = glm::normalize(f);
    const float meets = std::asin(std::clamp(-glm::dot(f, n), -1.0f, 1.0f)) * engine::math::kRad2Deg;
    const engine::Vec3 along = f - n * glm::dot(f, n);
    if (meets > 0 && meets < scrapeAngle && glm::length(along) > 1e-3f) {
      scrapeAlong_ = glm::normalize(along);
      scrapeLeft_ = 0.8f;
    }
  }
  // The contact has taken the approach speed away; give a share of it back, away from the wall.
  rb->velocity += n * (-into * std::min(bumpRestitution, 1.0f));
}

void VehicleController::ResetVehicle() {
  // Upright where it stands, heading kept, lifted clear of whatever it lies on.
  engine::Transform& t = transform();
  const engine::Vec3 f = t.forward();
  engine::Vec3 flat(f.x, 0, f.z);
  if (glm::length(flat) < 0.1f) {
    // Standing on its nose or its tail: the roof points the way it was heading.
    const engine::Vec3 up = f.y < 0 ? t.up() : -t.up();
    flat = engine::Vec3(up.x, 0, up.z);
  }
  const float yaw = glm::length(flat) > 1e-6f ? std::atan2(flat.x, flat.z) * engine::math::kRad2Deg : 0.0f;
  t.setEulerAngles({0, yaw, 0});
  t.setPosition(t.position() + engine::Vec3(0, 1.6f, 0));
  if (engine::Rigidbody* rb = body()) {
    rb->velocity = {0, 0, 0};
    rb->angularVelocity = {0, 0, 0};
  }
  sim_.resetSuspension();
  speed_ = 0;
  steer_ = 0;
  scrapeLeft_ = 0;
  stuckFor_ = 0;
}

void VehicleController::describe(engine::Kind<VehicleController>& k) {
  k.field("maxSpeedForward", &VehicleController::maxSpeedForward)
      .field("maxDriveForce", &VehicleController::maxDriveForce)
      .field("maxBrakeForce", &VehicleController::maxBrakeForce)
      .field("angularDrag", &VehicleController::angularDrag)
      .field("mass", &VehicleController::mass)
      .field("maxSpeedReverse", &VehicleController::maxSpeedReverse)
      .field("maxSteerAngle", &VehicleController::maxSteerAngle)
      .field("maxLateralAcceleration", &VehicleController::maxLateralAcceleration)
      .field("steerTime", &VehicleController::steerTime)
      .field("steerReturnTime", &VehicleController::steerReturnTime)
      .field("centerOfMass", &VehicleController::centerOfMass)
      .field("antiRoll", &VehicleController::antiRoll)
      .field("aeroDrag", &VehicleController::aeroDrag)
      .field("rollingResistance", &VehicleController::rollingResistance)
      .field("suspension", &VehicleController::suspension)
      .field("wheels", &VehicleController::wheels)
      .field("bodyCenter", &VehicleController::bodyCenter)
      .field("bodySize", &VehicleController::bodySize)
      .field("processInput", &VehicleController::processInput)
      .field("bumpRestitution", &VehicleController::bumpRestitution)
      .field("scrapeAngle", &VehicleController::scrapeAngle)
      .field("straightAssist", &VehicleController::straightAssist)
      .state("steerInput", &VehicleController::steerInput)
      .state("throttleInput", &VehicleController::throttleInput)
      .state("brakeInput", &VehicleController::brakeInput)
      .state("handbrakeInput", &VehicleController::handbrakeInput)
      .state("speed", &VehicleController::speed_)
      .state("steerAngle", &VehicleController::steerAngle_)
      .state("steerAmount", &VehicleController::steer_)
      .op("ResetVehicle", &VehicleController::ResetVehicle);
}

}  // namespace kit
