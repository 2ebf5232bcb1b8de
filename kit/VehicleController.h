#pragma once
// The vehicle physics component on every bus. The game writes its inputs, reads its
// speed and retunes it for the arcade tracks; the driven bus publishes its forward speed
// under "BusSpeed" at the start of every physics step.
//
// The bus rides on ray-cast wheels under its Rigidbody (one is added when the object has
// none, and a body box when it has no collider). Its mass, centre of mass and angular drag
// live here and are written into the Rigidbody every physics step, so that the arcade
// tuning reaches the body. The object's origin is on the ground, under the middle of the bus.
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/physics/RaycastVehicle.h"

namespace engine {
class Rigidbody;
class RoadNetwork;
}  // namespace engine

namespace kit {

struct VehicleWheel {
  // Wheel centre with the suspension hanging free, in the bus's space.
  engine::Vec3 position{0, 0.4f, 0};
  float radius = 0.5f;
  bool steer = false;
  bool drive = false;
  static void describe(engine::Fields<VehicleWheel>& f);
};

class VehicleController : public engine::Component {
 public:
  // Inputs, sampled on the physics step.
  float steerInput = 0;      // -1..1, positive turns right
  float throttleInput = 0;   // -1..1; negative brakes while rolling forward, then reverses
  float brakeInput = 0;      // 0..1
  float handbrakeInput = 0;  // 0..1, the wheels that do not steer

  // Tuning.
  float maxSpeedForward = 90;   // km/h
  float maxDriveForce = 4500;   // N at the road, each driven wheel
  float maxBrakeForce = 12500;  // N at the road, each wheel
  float angularDrag = 0.05f;    // of the bus's rigid body
  float mass = 11000;           // kg, of the bus's rigid body

  float maxSpeedReverse = 20;  // km/h
  float maxSteerAngle = 37;    // degrees, at walking pace: a 12 m bus turns kerb to kerb in about 22 m
  // Seconds the front wheels take from straight ahead to full lock, and back from full lock:
  // a held key or button turns them briskly, a tap turns them a little, and letting go
  // straightens them just as quickly.
  // The wheels start turning gently and speed up toward full lock, so a short tap on a key
  // makes a small correction while a held key still reaches full lock in steerTime.
  float steerTime = 0.3f;
  float steerReturnTime = 0.3f;
  // Steering closes with speed so that a turn asks no more sideways grip than this (m/s²).
  float maxLateralAcceleration = 5;
  engine::Vec3 centerOfMass{0, 0.75f, -0.2f};
  // Rate (1/s) at which the bus rights any lean to the side: a car that runs into its flank
  // shoves it, but does not tip it over. Past 50° of lean it is left to fall; the reset
  // control stands it up again. 0 leaves the roll to the suspension alone.
  float antiRoll = 4;
  float aeroDrag = 3;                // N per (m/s)²
  float rollingResistance = 0.012f;  // of the weight
  engine::SuspensionSetup suspension;
  // The rear axle runs on twin tyres, modelled as two wheels a side.
  std::vector<VehicleWheel> wheels = defaultWheels();
  // The body box added when the bus has no collider of its own.
  engine::Vec3 bodyCenter{0, 2.0f, 0};
  engine::Vec3 bodySize{2.5f, 2.2f, 12};

  // Only the bus that is driven publishes "BusSpeed"; the roster switches the others off,
  // and a bus that is switched off ignores its inputs and stands on its brakes.
  bool processInput = true;
  // Share of the approach speed a bus keeps, backwards, when it runs into scenery (a wall, a
  // building): it bumps off and loses speed rather than stopping dead against it.
  float bumpRestitution = 0.3f;
  // A wall met at less than this angle (degrees between the heading and the wall) is
  // scraped, not hit: the bus swings round along it and drives on, instead of standing nose
  // into it with its tyres holding it there. Steeper hits bump off as above.
  float scrapeAngle = 65;
  // With no steering asked for and the wheels straight, a heading within this many degrees
  // of the street the bus is on is eased onto it, as a bus's self-centring steering does: a
  // tap on a key leaves the bus pointing down the street, not creeping onto the pavement at
  // a few degrees. Wider angles (letting go in a turn) are left alone. 0 switches it off;
  // off the town's streets (no road plan) it does nothing.
  float straightAssist = 8;

  // Signed forward speed (m/s) as of the start of the last physics step.
  float speed() const { return speed_; }
  // Degrees at the front axle as applied on the last physics step; positive turns right.
  float steerAngle() const { return steerAngle_; }
  // Share of full lock applied on the last physics step (-1..1), on its way to steerInput.
  float steerAmount() const { return steer_; }
  void ResetVehicle();
  void Awake() override;
  void FixedUpdate() override;
  void OnCollisionEnter(engine::Collision& c) override;
  const engine::RaycastVehicle& wheelSimulation() const { return sim_; }
  static std::vector<VehicleWheel> defaultWheels();
  static void describe(engine::Kind<VehicleController>& k);

 private:
  engine::Rigidbody* body();
  void applyTuning(engine::Rigidbody& rb);
  void complain(const std::string& what);
  void keepUpright(engine::Rigidbody& rb);
  void swingAlongWall(engine::Rigidbody& rb, float dt);
  void holdStreet(engine::Rigidbody& rb, float wantedSteer);
  bool streetHeading(float& street) const;
  bool deckHeading(float& street) const;
  void pivotOffWall(float wantedSteer, float throttle, float dt);
  bool wallAhead(engine::Vec3& normal);

  float speed_ = 0;
  float steerAngle_ = 0;               // degrees, as applied on the last step
  float steer_ = 0;                    // -1..1, where the wheels have got to on their way to steerInput
  engine::Vec3 scrapeAlong_{0, 0, 0};  // the wall's direction the bus was scraped along
  float scrapeLeft_ = 0;               // seconds the swing along it may still take
  float stuckFor_ = 0;                 // seconds steered and driven into something without moving
  float noseZ_ = 6;                    // the front of the bus's colliders, in its space
  engine::Ref<engine::Rigidbody> body_;
  engine::Ref<engine::RoadNetwork> roads_;
  bool roadsLooked_ = false;
  engine::RaycastVehicle sim_;
  std::vector<engine::WheelSetup> setups_;
  std::vector<std::size_t> simWheel_;  // entry i: wheel i's index in sim_, or past its end when left out
  std::string complaint_;
};

}  // namespace kit
