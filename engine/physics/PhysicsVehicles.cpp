// Ray-cast wheels on Bullet's vehicle model, driven by the RaycastVehicle handles.
#include <algorithm>

#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/ShapeChecks.h"

namespace engine {

// The wheels look for solid ground only: not the bus itself, not trigger volumes, and not
// the light props on the Ignore Raycast layer (a knocked-over lamp post), which the bus
// shoves aside instead of riding up on them.
class VehicleCaster : public btVehicleRaycaster {
 public:
  VehicleCaster(btDiscreteDynamicsWorld& world, const btCollisionObject* self) : world_(world), self_(self) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    RayCallback cb(from, to, Physics::DefaultRaycastLayers, false, self_);
    world_.rayTest(from, to, cb);
    hits.push_back(cb.hasHit() && cb.hit ? cb.hit->c : nullptr);
    if (!cb.hasHit() || cb.hit == nullptr) return nullptr;
    result.m_hitPointInWorld = cb.point;
    result.m_hitNormalInWorld = cb.normal.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    // Bullet only asks whether something was hit; it grips against a fixed body either way.
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }

  std::vector<Collider*> hits;  // one per wheel, in wheel order, for the last step

 private:
  btDiscreteDynamicsWorld& world_;
  const btCollisionObject* self_;
};

VehicleRec::~VehicleRec() = default;

void PhysicsWorld::Impl::detachVehicle(VehicleRec& v) {
  v.vehicle.reset();
  v.caster.reset();
  v.body = nullptr;
  v.handle->simulated_ = false;
}

VehicleRec* PhysicsWorld::Impl::vehicleRec(const RaycastVehicle& h) {
  for (auto& v : vehicles)
    if (v->handle == &h) return v.get();
  return nullptr;
}

void PhysicsWorld::vehicleChanged(RaycastVehicle& h) {
  if (impl_->vehicleRec(h) != nullptr) return;  // the new version is picked up on the next step
  auto v = std::make_unique<VehicleRec>();
  v->handle = &h;
  impl_->vehicles.push_back(std::move(v));
}

void PhysicsWorld::vehicleLeaving(RaycastVehicle& h) {
  auto& list = impl_->vehicles;
  for (auto it = list.begin(); it != list.end(); ++it)
    if ((*it)->handle == &h) {
      impl_->detachVehicle(**it);
      list.erase(it);
      return;
    }
}

void PhysicsWorld::Impl::detachVehicles(BodyRec& b) {
  for (auto& v : vehicles)
    if (v->body == &b) detachVehicle(*v);
}

void PhysicsWorld::Impl::syncVehicles(float dt) {
  for (auto& vp : vehicles) {
    VehicleRec& v = *vp;
    RaycastVehicle& h = *v.handle;
    BodyRec* b = nullptr;
    if (Rigidbody* rb = h.body_.get())
      if (auto it = bodies.find(rb);
          it != bodies.end() && it->second->inWorld && !it->second->kinematic && !it->second->children.empty())
        b = it->second.get();
    if (v.vehicle && (b == nullptr || v.body != b || v.version != h.version_ || v.comAtBuild != b->com))
      detachVehicle(v);
    if (b == nullptr) continue;
    if (!v.vehicle) {
      v.caster = std::make_unique<VehicleCaster>(*dynamics, b->body.get());
      btRaycastVehicle::btVehicleTuning tuning;
      v.vehicle = std::make_unique<btRaycastVehicle>(tuning, b->body.get(), v.caster.get());
      v.vehicle->setCoordinateSystem(0, 1, 2);
      for (const WheelSetup& w : h.wheels_) {
        // Bullet hangs wheels from mounts in the body's centre-of-mass frame.
        const Vec3 mount = w.position + Vec3(0, h.suspension_.restLength, 0) - b->com;
        v.vehicle->addWheel(toBt(mount), btVector3(0, -1, 0), btVector3(-1, 0, 0), h.suspension_.restLength, w.radius,
                            tuning, false);
      }
      v.body = b;
      v.version = h.version_;
      v.comAtBuild = b->com;
      h.simulated_ = true;
    }
    // Bullet's suspension figures are per kilogram of body; ours are per wheel in newtons.
    const float mass = positive(b->mass) ? b->mass : 1.0f;
    const SuspensionSetup& s = h.suspension_;
    for (int i = 0; i < v.vehicle->getNumWheels(); ++i) {
      btWheelInfo& w = v.vehicle->getWheelInfo(i);
      w.m_suspensionStiffness = s.stiffness / mass;
      w.m_wheelsDampingCompression = s.damping / mass;
      w.m_wheelsDampingRelaxation = s.damping / mass;
      w.m_frictionSlip = s.friction;
      w.m_rollInfluence = s.rollInfluence;
      w.m_maxSuspensionTravelCm = s.maxTravel * 100;
      w.m_maxSuspensionForce = mass * 9.81f * 10;
      const auto& cmd = h.commands_[static_cast<std::size_t>(i)];
      v.vehicle->setSteeringValue(cmd.steer, i);
      v.vehicle->applyEngineForce(cmd.drive, i);
      // Bullet brakes with an impulse per step.
      v.vehicle->setBrake(std::max(0.0f, cmd.brake) * dt, i);
    }
    if (h.resetRequested_) {
      v.vehicle->resetSuspension();
      h.resetRequested_ = false;
    }
    b->body->setActivationState(DISABLE_DEACTIVATION);
    v.caster->hits.clear();
    // Run the wheels before the step rather than as a Bullet action after it, so that their
    // push is part of the step: a bus at rest then reads zero velocity, not the impulse it
    // gets for the next step.
    v.vehicle->updateVehicle(dt);
  }
}

void PhysicsWorld::Impl::readVehicles() {
  for (auto& vp : vehicles) {
    VehicleRec& v = *vp;
    if (!v.vehicle) continue;
    RaycastVehicle& h = *v.handle;
    for (int i = 0; i < v.vehicle->getNumWheels(); ++i) {
      const btWheelInfo& w = v.vehicle->getWheelInfo(i);
      WheelState& s = h.states_[static_cast<std::size_t>(i)];
      s.grounded = w.m_raycastInfo.m_isInContact;
      s.contactPoint = toGl(w.m_raycastInfo.m_contactPointWS);
      s.contactNormal = toGl(w.m_raycastInfo.m_contactNormalWS);
      s.suspensionLength = w.m_raycastInfo.m_suspensionLength;
      s.load = s.grounded ? w.m_wheelsSuspensionForce : 0;
      const auto index = static_cast<std::size_t>(i);
      s.ground = s.grounded && index < v.caster->hits.size() ? v.caster->hits[index] : nullptr;
      v.vehicle->updateWheelTransform(i, false);
      const btTransform& t = v.vehicle->getWheelTransformWS(i);
      s.center = toGl(t.getOrigin());
      s.rotation = toGl(t.getRotation());
    }
  }
}

}  // namespace engine
