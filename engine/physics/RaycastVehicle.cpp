#include "engine/physics/RaycastVehicle.h"

#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void SuspensionSetup::describe(Fields<SuspensionSetup>& f) {
  f.field("restLength", &SuspensionSetup::restLength)
      .field("maxTravel", &SuspensionSetup::maxTravel)
      .field("stiffness", &SuspensionSetup::stiffness)
      .field("damping", &SuspensionSetup::damping)
      .field("friction", &SuspensionSetup::friction)
      .field("rollInfluence", &SuspensionSetup::rollInfluence);
}

RaycastVehicle::~RaycastVehicle() { release(); }

void RaycastVehicle::configure(Rigidbody& body, const std::vector<WheelSetup>& wheels,
                               const SuspensionSetup& suspension) {
  PhysicsWorld* p = PhysicsWorld::of(body.world());
  // The sizes are compared before std::equal because its three-iterator form reads as many
  // elements from wheels_ as wheels has.
  const bool same =
      body_.get() == &body && physics_ == p && suspension_ == suspension && wheels.size() == wheels_.size() &&
      std::equal(wheels.begin(), wheels.end(), wheels_.begin(), [](const WheelSetup& a, const WheelSetup& b) {
        return a.position == b.position && a.radius == b.radius;
      });
  // A repeated identical call keeps the commands and states; past this point both go back to
  // defaults.
  if (same) return;
  // The old world must be told before physics_ is overwritten. With an unchanged world the vehicle
  // stays registered and only vehicleChanged follows.
  if (physics_ != p) release();
  body_ = &body;
  wheels_ = wheels;
  suspension_ = suspension;
  commands_.assign(wheels.size(), {});
  states_.assign(wheels.size(), {});
  ++version_;
  physics_ = p;
  if (physics_) physics_->vehicleChanged(*this);
}

void RaycastVehicle::release() {
  // Clearing physics_ makes a second release harmless and lets an identical configure register the
  // vehicle again.
  if (physics_) physics_->vehicleLeaving(*this);
  physics_ = nullptr;
  simulated_ = false;
}

void RaycastVehicle::setWheel(std::size_t index, float steer, float driveForce, float brakeForce) {
  Command& c = at(commands_, static_cast<long long>(index), "wheels");
  c.steer = steer;
  c.drive = driveForce;
  c.brake = brakeForce;
}

const WheelState& RaycastVehicle::wheel(std::size_t index) const {
  return at(states_, static_cast<long long>(index), "wheels");
}

}  // namespace engine
