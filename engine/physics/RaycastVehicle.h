#pragma once
// Wheels that hang under a rigid body on ray-cast suspension: each wheel looks down from its
// mount, pushes the body up with a spring and damper, and grips the ground sideways and
// along its heading within the tyre's friction. The owner sets each wheel's steering, drive
// and brake before the physics step and reads back what the wheels touched after it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

struct WheelSetup {
  // Wheel centre with the suspension fully extended, in the body object's space.
  Vec3 position{0, 0, 0};
  float radius = 0.5f;
};

struct SuspensionSetup {
  float restLength = 0.35f;  // mount to wheel centre, fully extended
  float maxTravel = 0.3f;    // how far it compresses before it stops
  float stiffness = 180000;  // N/m, each wheel
  float damping = 16000;     // N s/m, each wheel
  float friction = 1.2f;     // tyre grip, times the wheel's load
  // Lowers where side grip acts on the body (1 = at the road, 0 = at the centre of mass),
  // which keeps a tall vehicle on its wheels in hard turns.
  float rollInfluence = 0.1f;
  bool operator==(const SuspensionSetup&) const = default;
  static void describe(Fields<SuspensionSetup>& f);
};

struct WheelState {
  bool grounded = false;
  Vec3 contactPoint{0, 0, 0};
  Vec3 contactNormal{0, 1, 0};
  Collider* ground = nullptr;
  float suspensionLength = 0;
  float load = 0;  // N
  Vec3 center{0, 0, 0};
  Quat rotation{1, 0, 0, 0};  // steering and spin, world space
};

class RaycastVehicle {
 public:
  RaycastVehicle() = default;
  ~RaycastVehicle();
  RaycastVehicle(const RaycastVehicle&) = delete;
  RaycastVehicle& operator=(const RaycastVehicle&) = delete;

  // Hangs the wheels under `body`. Calling it again with other wheels rebuilds them.
  void configure(Rigidbody& body, const std::vector<WheelSetup>& wheels, const SuspensionSetup& suspension);
  void release();

  // Commands for the next physics step. Steering in radians (positive turns right), drive
  // and brake in newtons at the road.
  void setWheel(std::size_t index, float steer, float driveForce, float brakeForce);
  // Drops what the suspension remembers, after the body was put somewhere else.
  void resetSuspension() { resetRequested_ = true; }

  std::size_t wheelCount() const { return wheels_.size(); }
  // As of the last physics step.
  const WheelState& wheel(std::size_t index) const;
  bool simulated() const { return simulated_; }
  Rigidbody* body() const { return body_.get(); }

 private:
  friend class PhysicsWorld;
  struct Command {
    float steer = 0, drive = 0, brake = 0;
  };
  Ref<Rigidbody> body_;
  std::vector<WheelSetup> wheels_;
  SuspensionSetup suspension_;
  std::uint64_t version_ = 0;
  std::vector<Command> commands_;
  std::vector<WheelState> states_;
  PhysicsWorld* physics_ = nullptr;
  bool resetRequested_ = false;
  bool simulated_ = false;
};

}  // namespace engine
