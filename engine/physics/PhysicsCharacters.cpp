// Walkers: capsules on Bullet's kinematic character controller, stepped after the bodies.
#include <algorithm>
#include <cmath>

#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/ShapeChecks.h"

namespace engine {

namespace {
bool live(const Component& c) { return !c.destroyed() && c.isActiveAndEnabled(); }

btTransform capsulePose(const CharacterController& cc) {
  // The identity rotation keeps the capsule upright. Feet at height 0 with a center of (0, 0.9, 0)
  // put its middle at 0.9.
  return btTransform(btQuaternion::getIdentity(), toBt(cc.transform().position() + cc.center));
}

// The walker's fields are not watched, so syncCharacters finds edits by comparing them with the
// values last built from.
bool sameBuild(const CharacterRec& r) {
  const CharacterController& c = *r.cc;
  return c.radius == r.radius && c.height == r.height && c.stepOffset == r.step && c.slopeLimit == r.slope &&
         c.center == r.center;
}
}  // namespace

CharacterRec::~CharacterRec() = default;

void PhysicsWorld::characterChanged(CharacterController& c) {
  Impl& m = *impl_;
  if (c.rec_ == nullptr) {
    auto rec = std::make_unique<CharacterRec>();
    rec->cc = &c;
    // Lets the later passes see that the component is gone before they follow `cc`.
    rec->alive = c.aliveToken();
    c.rec_ = rec.get();
    m.characters.push_back(std::move(rec));
  }
  m.buildCharacter(*c.rec_);
}

void PhysicsWorld::characterLeaving(CharacterController& c) {
  Impl& m = *impl_;
  if (c.rec_ == nullptr) return;
  m.removeCharacter(*c.rec_);
  CharacterRec* gone = c.rec_;
  // Unlinked before the erase below frees the record.
  c.rec_ = nullptr;
  std::erase_if(m.characters, [gone](const std::unique_ptr<CharacterRec>& r) { return r.get() == gone; });
}

void PhysicsWorld::Impl::removeCharacter(CharacterRec& r) {
  // The ghost leaves the world while it still exists; the controller goes next, since it points at
  // both the ghost and the shape.
  if (r.ghost) dynamics->removeCollisionObject(r.ghost.get());
  r.controller.reset();
  r.ghost.reset();
  r.shape.reset();
}

void PhysicsWorld::Impl::buildCharacter(CharacterRec& r) {
  removeCharacter(r);
  CharacterController& c = *r.cc;
  // Copied before the checks, so that a refused setting such as a zero radius is not rebuilt until
  // some value changes.
  r.radius = c.radius;
  r.height = c.height;
  r.step = c.stepOffset;
  r.slope = c.slopeLimit;
  r.center = c.center;
  if (!live(c)) return;
  if (!positive(c.radius) || !positive(c.height) || !finite(c.center) || !std::isfinite(c.stepOffset) ||
      !std::isfinite(c.slopeLimit)) {
    report(c, "radius and height must be positive and center, stepOffset and slopeLimit finite; the walker is left out",
           r.error);
    return;
  }
  r.error.clear();
  const float radius = c.radius;
  // Bullet counts only the straight part: a height of 1.8 with radius 0.3 leaves 1.2. A height
  // under the diameter gives 0, a plain sphere.
  r.shape = std::make_unique<btCapsuleShape>(radius, std::max(0.0f, c.height - 2 * radius));
  r.ghost = std::make_unique<btPairCachingGhostObject>();
  r.ghost->setWorldTransform(capsulePose(c));
  r.ghost->setCollisionShape(r.shape.get());
  r.ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
  // With no Proxy behind it, the ghost is skipped by rays and by the trigger and collision
  // reports.
  r.ghost->setUserPointer(nullptr);
  r.controller = std::make_unique<btKinematicCharacterController>(r.ghost.get(), r.shape.get(),
                                                                  std::max(0.0f, c.stepOffset), btVector3(0, 1, 0));
  r.controller->setGravity(dynamics->getGravity());
  r.controller->setMaxSlope(std::clamp(c.slopeLimit, 0.0f, 89.0f) * math::kDeg2Rad);
  r.controller->setUpInterpolate(false);
  // The controller starts with +Z up and turns the ghost when told otherwise: a lying capsule.
  r.ghost->setWorldTransform(capsulePose(c));
  dynamics->addCollisionObject(r.ghost.get(), kGroupCharacter, kGroupStatic | kGroupKinematic);
  r.feet = c.transform().position();
}

void PhysicsWorld::Impl::syncCharacters(bool poses) {
  for (auto& rp : characters) {
    CharacterRec& r = *rp;
    if (!*r.alive) continue;
    if (!sameBuild(r)) buildCharacter(r);
    if (!r.ghost || !poses) continue;
    const Vec3 feet = r.cc->transform().position();
    if (feet != r.feet) {
      // Placed by a script: the capsule is simply there, at rest.
      r.controller->reset(dynamics.get());
      r.controller->warp(toBt(feet + r.cc->center));
      dynamics->updateSingleAabb(r.ghost.get());
      r.feet = feet;
    }
  }
}

void PhysicsWorld::Impl::stepCharacters(float dt) {
  if (characters.empty()) return;
  inCharacterPass() = true;
  for (auto& rp : characters) {
    CharacterRec& r = *rp;
    if (!*r.alive || !r.ghost) continue;
    CharacterController& c = *r.cc;
    const Vec3 wanted = c.wantedSpeed();
    // Bullet takes a displacement per step, not a speed: 3 m/s with a dt of 0.02 is 0.06 m.
    r.controller->setWalkDirection(toBt(Vec3(wanted.x, 0, wanted.z) * dt));
    // The ghost's bounds follow with the next step's own pass over every object.
    r.controller->updateAction(dynamics.get(), dt);
  }
  inCharacterPass() = false;
  // Objects are moved only after every walker has been swept.
  for (auto& rp : characters) {
    CharacterRec& r = *rp;
    if (!*r.alive || !r.ghost) continue;
    CharacterController& c = *r.cc;
    const Vec3 feet = toGl(r.ghost->getWorldTransform().getOrigin()) - c.center;
    // Taken from the distance covered, so a walker held by a wall reports no speed however much it
    // wants.
    c.velocity = dt > 0 ? (feet - r.feet) / dt : Vec3(0, 0, 0);
    c.isGrounded = r.controller->onGround();
    // Triggers that ride on the walker's body are placed with the bodies' write-back; any
    // other collider on it hears of the move like any script's.
    writingBack = true;
    c.transform().setPosition(feet);
    writingBack = false;
    if (liveBodyAbove(c.gameObject()) == nullptr) movedObjects.push_back(&c.gameObject());
    // Read back rather than copied from `feet`: any rounding in the transform would otherwise look
    // like a script's move to syncCharacters and reset the controller.
    r.feet = c.transform().position();
  }
}

}  // namespace engine
