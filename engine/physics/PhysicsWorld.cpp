#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "engine/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/ShapeChecks.h"

namespace engine {

namespace {

bool live(const Component& c) { return !c.destroyed() && c.isActiveAndEnabled(); }

// Magnitudes only, so an object mirrored with scale (-2, 1, 1) gets the same shape as one with (2,
// 1, 1).
Vec3 absScale(const Transform& t) { return glm::abs(t.parent() ? t.lossyScale() : t.localScale); }

// A disabled Rigidbody is passed over, so the colliders under it go to the next live body above,
// or become static.
Rigidbody* liveBodyOn(const SceneObject& obj) {
  for (const auto& c : obj.components())
    if (Rigidbody* rb = c->asRigidbody(); rb && live(*rb)) return rb;
  return nullptr;
}

// Visits the colliders on this one object, enabled or not; callers that want only those the world
// knows test rec_.
template <class F>
void forEachCollider(SceneObject& obj, F&& fn) {
  for (const auto& c : obj.components())
    if (Collider* col = c->asCollider()) fn(*col);
}

// Strictly below: an object does not count as being below itself, which processMoved relies on.
bool isBelow(const SceneObject& obj, const SceneObject& ancestor) {
  for (const Transform* t = obj.transform().parent(); t; t = t->parent())
    if (&t->gameObject() == &ancestor) return true;
  return false;
}

// Where the mass sits does not depend on the object's scale, so neither does the body frame.
bool isIdentity(const btTransform& t) {
  const btMatrix3x3& m = t.getBasis();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::abs(m[i][j] - (i == j ? 1.0f : 0.0f)) > 1e-6f) return false;
  // The length is squared, so 1e-12 allows an offset of a millionth of a unit, the same tolerance
  // as the matrix entries above.
  return t.getOrigin().length2() < 1e-12f;
}

// The step's narrow phase, without trigger pairs: those are tested once, after the step.
void stepNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  if (isTriggerPair(pair)) return;
  // The flag is a single static for the whole process, not one per physics world.
  if (isCharacterPair(pair) && !inCharacterPass()) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Multiplied onto the right of an object's pose this leads to its centre-of-mass frame; with -com
// it leads from that frame back to the object.
btTransform comOffset(const Vec3& com) { return btTransform(btQuaternion::getIdentity(), toBt(com)); }

}  // namespace

// ---------------------------------------------------------------- set-up

PhysicsWorld::Impl::Impl(World& w)
    : world(w),
      config(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<btCollisionDispatcher>(config.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      dynamics(
          std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get())) {
  dynamics->setGravity(btVector3(0, -9.81f, 0));
  dispatcher->setNearCallback(&stepNearCallback);
  // Lets the walkers' ghost objects collect their own overlapping pairs. The pair cache is given a
  // bare pointer, so the callback is owned here and outlives the broadphase in the destructor.
  ghostPairs = std::make_unique<btGhostPairCallback>();
  broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(ghostPairs.get());
  // Only awake objects get their bounds in the step; scenery and triggers sleep (below) and
  // are given theirs by placeObject whenever they move.
  dynamics->setForceUpdateAllAabbs(false);
}

// The order matters. Vehicles point at rigid bodies, so they go first; Bullet objects are taken
// out while the dynamics world still exists; and that world goes before the solver, broadphase,
// dispatcher and configuration it was built on.
PhysicsWorld::Impl::~Impl() {
  for (auto& v : vehicles) {
    v->handle->physics_ = nullptr;
    v->handle->simulated_ = false;
  }
  vehicles.clear();
  for (auto& ch : characters) removeCharacter(*ch);
  characters.clear();
  for (auto& [rb, b] : bodies)
    if (b->inWorld) dynamics->removeRigidBody(b->body.get());
  for (auto& [c, r] : colliders) {
    if (r->inWorld) dynamics->removeCollisionObject(r->object.get());
    // The collider component may live on, and must not keep a pointer to a record that is about to
    // be freed.
    r->c->rec_ = nullptr;
  }
  bodyList.clear();
  bodies.clear();
  colliders.clear();
  dynamics.reset();
  solver.reset();
  broadphase.reset();
  dispatcher.reset();
  config.reset();
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(world)) {}

PhysicsWorld::~PhysicsWorld() {
  // Off the world's list first, so that it is no longer found there while impl_ is torn down.
  world_.removeSubsystem(this);
  impl_.reset();
}

// The caller owns the result, while the World gets a bare pointer that the destructor takes back.
// Throws std::logic_error when the world already has physics, before anything is changed.
std::unique_ptr<PhysicsWorld> PhysicsWorld::attach(World& world) {
  if (of(world) != nullptr) throw std::logic_error("PhysicsWorld::attach: this world already has a physics world");
  auto p = std::unique_ptr<PhysicsWorld>(new PhysicsWorld(world));
  world.addSubsystem(p.get());
  // Components that went live before the physics world existed join it now.
  for (Rigidbody* rb : world.findObjectsOfType<Rigidbody>())
    if (live(*rb)) p->bodyChanged(*rb);
  for (Collider* c : world.findObjectsOfType<Collider>())
    if (live(*c)) p->colliderChanged(*c);
  for (CharacterController* c : world.findObjectsOfType<CharacterController>())
    if (live(*c)) p->characterChanged(*c);
  return p;
}

PhysicsWorld* PhysicsWorld::of(const World& world) {
  for (Subsystem* s : world.subsystems())
    if (auto* p = dynamic_cast<PhysicsWorld*>(s)) return p;
  return nullptr;
}

Vec3 PhysicsWorld::gravity() const { return toGl(impl_->dynamics->getGravity()); }

void PhysicsWorld::setGravity(const Vec3& g) {
  impl_->dynamics->setGravity(toBt(g));
  // Each walker's controller has a gravity of its own, so the new value is passed on one by one; a
  // record without a controller is skipped.
  for (auto& ch : impl_->characters)
    if (ch->controller) ch->controller->setGravity(toBt(g));
  for (auto& [rb, b] : impl_->bodies)
    if (b->inWorld) b->body->activate(true);
}

void PhysicsWorld::setStaticBoundsEveryStep(bool on) {
  Impl& m = *impl_;
  m.staticBoundsEveryStep = on;
  m.dynamics->setForceUpdateAllAabbs(on);
  // Triggers that move with a body stay awake whichever way the switch is set, because the
  // condition reads as (on || r->body).
  for (auto& [c, r] : m.colliders)
    if (r->inWorld && r->object) r->object->forceActivationState(on || r->body ? ACTIVE_TAG : ISLAND_SLEEPING);
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
  Stats s;
  for (auto& [rb, b] : impl_->bodies) s.bodies += b->inWorld ? 1 : 0;
  for (auto& [c, r] : impl_->colliders) {
    // A solid collider merged into a body's compound has no Bullet object of its own and never
    // sets inWorld, so it is counted under neither heading.
    if (!r->inWorld) continue;
    if (r->trigger)
      ++s.triggers;
    else
      ++s.staticColliders;
  }
  s.triggerContacts = impl_->triggerPairs.size();
  s.collisionContacts = impl_->touching.size();
  const btCollisionObjectArray& all = impl_->dynamics->getCollisionObjectArray();
  // The condition reads as (forced || active). With 100 sleeping walls and 3 awake bodies this
  // adds 3, or 103 when bounds are forced.
  for (int i = 0; i < all.size(); ++i)
    s.boundsPerStep += impl_->dynamics->getForceUpdateAllAabbs() || all[i]->isActive() ? 1 : 0;
  return s;
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask, RaycastHit& out,
                           QueryTriggers triggers) {
  impl_->sync(false);
  return impl_->raycast(origin, direction, maxDistance, layerMask, out, triggers == QueryTriggers::Collide, nullptr);
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::fixedStep(float dt) {
  Impl& m = *impl_;
  m.lastDt = dt;
  m.checkChanges();
  m.sync(true);
  m.prepareStep(dt);
  m.syncVehicles(dt);
  // One step of exactly dt: the world's own fixed step is the only clock.
  m.dynamics->stepSimulation(dt, 0);
  m.stepCharacters(dt);
  m.writeBack();
  m.readVehicles();
  std::vector<ContactEvent> events;
  m.findContacts(events);
  m.dispatch(events);
}

// ---------------------------------------------------------------- notifications

void PhysicsWorld::moved(SceneObject& obj) {
  Impl& m = *impl_;
  if (m.writingBack) {
    // The written pose is recorded with the write; what hangs below it moved unrecorded.
    if (!obj.transform().children().empty()) m.posesStale = true;
    return;
  }
  m.posesStale = true;
  // Repeats are dropped when the list is read; a destroyed object is already forgotten.
  if (!obj.destroyed()) m.movedObjects.push_back(&obj);
}

void PhysicsWorld::objectDestroyed(SceneObject& obj) {
  Impl& m = *impl_;
  // The list holds bare pointers and processMoved reads an id through each, so a destroyed object
  // must not stay on it.
  std::erase(m.movedObjects, &obj);
  // Live components left through OnDisable already; this catches anything that did not.
  std::vector<ContactEvent> exits;
  for (const auto& c : obj.components()) {
    // Exits are gathered over all the object's colliders and told only after the loop, so that no
    // callback runs while the object is half removed.
    if (Collider* col = c->asCollider()) m.dropCollider(*col, exits);
    if (Rigidbody* rb = c->asRigidbody()) bodyLeaving(*rb);
  }
  m.reportExits(exits);
}

// Creates the record on first sight, which makes this the way into the physics world; building
// waits for the next sync.
void PhysicsWorld::colliderChanged(Collider& c) { impl_->markCollider(impl_->colliderRec(c)); }

// An edit to a collider without a record needs nothing, since its fields are read when it joins.
void PhysicsWorld::colliderEdited(Collider& c) {
  if (c.rec_ != nullptr) impl_->markCollider(*c.rec_);
}

void PhysicsWorld::colliderLeaving(Collider& c) {
  std::vector<ContactEvent> exits;
  impl_->dropCollider(c, exits);
  impl_->reportExits(exits);
}

// The colliders below are marked too, because this body may take them over from the static scenery
// or from a body higher up.
void PhysicsWorld::bodyChanged(Rigidbody& rb) {
  impl_->markBody(impl_->bodyRec(rb));
  impl_->markSubtree(rb.gameObject(), &rb);
}

void PhysicsWorld::bodyLeaving(Rigidbody& rb) {
  Impl& m = *impl_;
  auto it = m.bodies.find(&rb);
  if (it == m.bodies.end()) return;
  BodyRec& b = *it->second;
  // The vehicle model points at the btRigidBody that is freed with the record at the end, so it
  // has to let go first.
  m.detachVehicles(b);
  m.removeBody(b);
  std::erase_if(m.touching, [&](const PairKey& p) { return p.first == b.key || p.second == b.key; });
  for (auto& [c, r] : m.colliders)
    if (r->body == &b) {
      if (r->trigger) m.triggersStale = true;
      // Cleared by hand, or leaveBody would later follow a pointer to the freed record. Being
      // dirty, the collider then finds another body above it or turns static at the next sync.
      r->body = nullptr;
      m.markCollider(*r);
    }
  // A body that comes back starts at rest, as it would after being switched off.
  rb.velocity = rb.angularVelocity = Vec3(0, 0, 0);
  // bodyList holds bare pointers into the map, so the entry goes before the record does.
  std::erase(m.bodyList, &b);
  m.bodies.erase(it);
}

// Asks the scene as it stands rather than the records, so the answer does not wait for a sync.
Rigidbody* PhysicsWorld::attachedBodyOf(const Collider& c) const { return impl_->liveBodyAbove(c.gameObject()); }

// ---------------------------------------------------------------- bookkeeping

ColliderRec& PhysicsWorld::Impl::colliderRec(Collider& c) {
  auto& slot = colliders[&c];
  if (!slot) {
    slot = std::make_unique<ColliderRec>();
    slot->c = &c;
    c.rec_ = slot.get();
    slot->alive = c.aliveToken();
    // Ordered by object id first; the sequence number separates components on one object, as in
    // {7, 4} before {7, 5}. Bodies draw from the same counter, so a collider and a body never
    // share a key.
    slot->key = {c.gameObject().id(), nextSeq++};
    slot->proxy.collider = slot.get();
    // Remembered so that forgetCollider can take the record out of the dense list without
    // searching for it.
    slot->slot = colliderList.size();
    colliderList.push_back(slot.get());
    if (!c.editsAnnounced()) polledColliders.push_back(slot.get());
  }
  return *slot;
}

BodyRec& PhysicsWorld::Impl::bodyRec(Rigidbody& rb) {
  auto& slot = bodies[&rb];
  if (!slot) {
    slot = std::make_unique<BodyRec>();
    slot->rb = &rb;
    slot->alive = rb.aliveToken();
    slot->key = {rb.gameObject().id(), nextSeq++};
    slot->proxy.body = slot.get();
    // Kept in key order, so that every pass over the bodies runs the same way each time.
    bodyList.insert(std::upper_bound(bodyList.begin(), bodyList.end(), slot.get(),
                                     [](const BodyRec* a, const BodyRec* b) { return a->key < b->key; }),
                    slot.get());
    // A new record starts out dirty. When rebuildCollider is the first to ask for a body,
    // processDirty therefore still builds that body in the same round.
    markBody(*slot);
  }
  return *slot;
}

void PhysicsWorld::Impl::markCollider(ColliderRec& r) {
  // The flag keeps each record on the list once. The list stores the component's address, and
  // processDirty looks it up, so a record dropped in the meantime is simply not found.
  if (r.dirty) return;
  r.dirty = true;
  dirtyColliders.push_back(r.c);
}

void PhysicsWorld::Impl::markBody(BodyRec& b) {
  if (b.dirty) return;
  b.dirty = true;
  dirtyBodies.push_back(b.rb);
}

void PhysicsWorld::Impl::markSubtree(SceneObject& obj, const Rigidbody* owner) {
  if (owner == nullptr || &obj != &owner->gameObject())
    if (liveBodyOn(obj) != nullptr) return;  // the next body down keeps its own colliders
  forEachCollider(obj, [&](Collider& c) {
    if (c.rec_ != nullptr) markCollider(*c.rec_);
  });
  // A null owner makes the test at the top apply to every object further down; only the body's own
  // object is exempt from it.
  for (Transform* ch : obj.transform().children()) markSubtree(ch->gameObject(), nullptr);
}

// The search starts at the object itself and climbs, so the nearest live body wins; null means the
// collider belongs to the static scenery.
Rigidbody* PhysicsWorld::Impl::liveBodyAbove(const SceneObject& obj) const {
  for (const SceneObject* o = &obj; o != nullptr;
       o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
    if (Rigidbody* rb = liveBodyOn(*o)) return rb;
  return nullptr;
}

void PhysicsWorld::Impl::report(const Component& c, const std::string& what, std::string& last) {
  // The same message twice running is logged once per `last`. Callers that pass a fresh local
  // string get it logged on each rebuild.
  if (what == last) return;
  last = what;
  const std::string& scene = world.sceneName();
  Log::Error("physics: scene " + (scene.empty() ? std::string("(none)") : scene) + ", object " + c.gameObject().path() +
             ", " + c.kindName() + ": " + what);
}

// ---------------------------------------------------------------- keeping Bullet in step

void PhysicsWorld::Impl::sync(bool always) {
  processMoved();
  processDirty();
  const bool poses = always || posesStale;
  syncBodies(poses);
  syncCharacters(poses);
  posesStale = false;
}

bool PhysicsWorld::Impl::unchanged(const ColliderRec& r) const {
  // The trigger flag, layer and scale announce themselves; only the shape is compared.
  ShapeDesc d;
  std::string err;
  const bool ok = r.c->shape(d, err);
  // A collider that fails again with the same message counts as unchanged, so a broken mesh is not
  // rebuilt every step.
  return ok == r.shapeOk && (ok ? d == r.desc : err == r.shapeError);
}

void PhysicsWorld::Impl::checkChanges() {
  for (ColliderRec* r : polledColliders)
    if (!r->dirty && *r->alive && !unchanged(*r)) markCollider(*r);
  for (BodyRec* bp : bodyList) {
    BodyRec& b = *bp;
    if (b.dirty || !*b.alive) continue;
    const Rigidbody& rb = *b.rb;
    // NaN never equals itself; without the second half a NaN mass would mark the body dirty every
    // step.
    const bool sameMass = rb.mass == b.mass || (std::isnan(rb.mass) && std::isnan(b.mass));
    // For a non-finite centre b.com holds the origin used in its place, so the two cannot be
    // compared and the value counts as no change.
    const bool sameCom = rb.centerOfMass == b.com || !finite(rb.centerOfMass);
    if (rb.isKinematic != b.kinematic || rb.useGravity != b.gravity || !sameCom || (!b.kinematic && !sameMass))
      markBody(b);
  }
}

void PhysicsWorld::Impl::processMoved() {
  if (movedObjects.empty()) return;
  // Two lists take turns, so that steady play allocates nothing here.
  std::vector<SceneObject*>& list = movedScratch;
  list.clear();
  list.swap(movedObjects);
  // Sorting by id makes the outcome independent of the order of notifications, and puts repeats
  // side by side for std::unique.
  std::sort(list.begin(), list.end(), [](const SceneObject* a, const SceneObject* b) { return a->id() < b->id(); });
  list.erase(std::unique(list.begin(), list.end()), list.end());
  for (SceneObject* obj : list) {
    // A move carries everything below it along, so the whole subtree is visited. The lambda
    // receives itself as an argument because it cannot name itself.
    auto walk = [&](auto& self, SceneObject& o) -> void {
      forEachCollider(o, [&](Collider& c) {
        if (c.rec_ == nullptr || c.rec_->dirty) return;
        ColliderRec& r = *c.rec_;
        // A new scale or layer builds the collider again; a new pose only places it.
        if (absScale(c.transform()) != r.scale || c.gameObject().layer != r.authoredLayer) {
          markCollider(r);
          return;
        }
        // Static and trigger colliders have their own Bullet object and are placed alone. A part
        // of a body matters only when the moved object lies below the body's: if the body's object
        // or a parent moved, the part keeps its place in the compound and syncBodies moves the
        // whole.
        if (r.object && r.inWorld) {
          placeObject(r);
          if (!r.trigger) wakeBodies = true;
        } else if (r.body && isBelow(*obj, r.body->rb->gameObject())) {
          markBody(*r.body);  // a part moved within its body
        }
      });
      for (Transform* ch : o.transform().children()) self(self, ch->gameObject());
    };
    walk(walk, *obj);
  }
}

void PhysicsWorld::Impl::processDirty() {
  while (!dirtyColliders.empty() || !dirtyBodies.empty()) {
    std::vector<ColliderRec*> cs;
    for (const Collider* c : std::exchange(dirtyColliders, {}))
      if (auto it = colliders.find(c); it != colliders.end() && it->second->dirty) cs.push_back(it->second.get());
    std::sort(cs.begin(), cs.end(), [](const ColliderRec* a, const ColliderRec* b) { return a->key < b->key; });
    prebuildMeshes(cs);
    for (ColliderRec* r : cs) {
      r->dirty = false;
      rebuildCollider(*r);
    }
    prebuiltMeshes.clear();
    std::vector<BodyRec*> bs;
    for (const Rigidbody* rb : std::exchange(dirtyBodies, {}))
      if (auto it = bodies.find(rb); it != bodies.end() && it->second->dirty) bs.push_back(it->second.get());
    std::sort(bs.begin(), bs.end(), [](const BodyRec* a, const BodyRec* b) { return a->key < b->key; });
    for (BodyRec* b : bs) {
      b->dirty = false;
      rebuildBody(*b);
    }
  }
}

#ifndef __EMSCRIPTEN__
namespace {
// Below this many triangles in a batch, threads cost more than they save: a collider edited
// during play is rebuilt where it is.
constexpr std::size_t kParallelMeshTriangles = 4000;
constexpr std::size_t kMostMeshThreads = 4;

bool usableScale(const Vec3& s) { return s.x > 1e-6f && s.y > 1e-6f && s.z > 1e-6f && finite(s); }
}  // namespace
#endif

void PhysicsWorld::Impl::prebuildMeshes(const std::vector<ColliderRec*>& batch) {
#ifdef __EMSCRIPTEN__
  // The page has no threads to give: each mesh is built where it is rebuilt.
  (void)batch;
#else
  std::vector<std::pair<const ColliderRec*, PrebuiltMesh> > jobs;
  std::size_t triangles = 0;
  for (const ColliderRec* r : batch) {
    if (!live(*r->c)) continue;
    PrebuiltMesh p;
    std::string err;
    if (!r->c->shape(p.desc, err) || p.desc.type != ShapeDesc::Type::Mesh || p.desc.vertices == nullptr ||
        p.desc.triangles == nullptr)
      continue;
    p.scale = absScale(r->c->transform());
    if (!usableScale(p.scale)) continue;
    triangles += p.desc.triangles->size() / 3;
    jobs.emplace_back(r, std::move(p));
  }
  if (jobs.size() < 2 || triangles < kParallelMeshTriangles) return;
  // Each tree depends on its own triangles alone, so it comes out as the one-thread build's.
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t j = next++; j < jobs.size(); j = next++) {
      PrebuiltMesh& p = jobs[j].second;
      const auto& v = *p.desc.vertices;
      const auto& t = *p.desc.triangles;
      p.mesh = std::make_unique<btTriangleMesh>();
      for (std::size_t i = 0; i + 2 < t.size(); i += 3)
        p.mesh->addTriangle(toBt(v[static_cast<std::size_t>(t[i])] * p.scale),
                            toBt(v[static_cast<std::size_t>(t[i + 1])] * p.scale),
                            toBt(v[static_cast<std::size_t>(t[i + 2])] * p.scale));
      p.shape = std::make_unique<btBvhTriangleMeshShape>(p.mesh.get(), true);
    }
  };
  const std::size_t threads =
      std::min<std::size_t>({jobs.size() - 1, std::max(1u, std::thread::hardware_concurrency()), kMostMeshThreads});
  std::vector<std::thread> pool;
  try {
    for (std::size_t i = 0; i < threads; ++i) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads: this one takes what is left.
  }
  work();
  for (std::thread& th : pool) th.join();
  for (auto& [r, p] : jobs) prebuiltMeshes.emplace(r, std::move(p));
#endif
}

void PhysicsWorld::Impl::removeColliderObject(ColliderRec& r) {
  // bodyTriggers may hold a bare pointer to this record, so the list has to be collected again.
  if (r.trigger) triggersStale = true;
  if (r.inWorld) {
    dynamics->removeCollisionObject(r.object.get());
    if (!r.trigger) wakeBodies = true;
  }
  r.inWorld = false;
  r.object.reset();
}

// The body's compound still points at this collider's shape: take the body out until it is
// rebuilt, so that nothing in Bullet can reach the shape once it is gone.
void PhysicsWorld::Impl::leaveBody(ColliderRec& r) {
  if (!r.body) return;
  BodyRec& b = *r.body;
  r.body = nullptr;
  // Triggers are never part of the compound, so the body can stay as it is.
  if (r.trigger) return;
  // The entry is blanked rather than erased, which keeps the other children at the indices the
  // compound knows them by.
  std::replace(b.children.begin(), b.children.end(), &r, static_cast<ColliderRec*>(nullptr));
  if (b.inWorld) {
    // rebuildBody takes its starting motion from the component, so Bullet's velocities are copied
    // there before the body is taken out.
    b.vel = b.rb->velocity = toGl(b.body->getLinearVelocity());
    b.angVel = b.rb->angularVelocity = toGl(b.body->getAngularVelocity());
  }
  removeBody(b);
  markBody(b);
}

void PhysicsWorld::Impl::rebuildCollider(ColliderRec& r) {
  Collider& c = *r.c;
  // The old parts go from the outside in: the Bullet object, the body's hold on the shape, the
  // shape, and last the triangle data that a mesh shape reads from.
  removeColliderObject(r);
  leaveBody(r);
  r.valid = false;
  r.shape.reset();
  r.mesh.reset();

  ShapeDesc d;
  std::string err;
  const bool ok = c.shape(d, err);
  // Recorded before the early returns below, so that a collider left out still has values for
  // unchanged() and processMoved to compare with.
  r.shapeOk = ok;
  r.shapeError = err;
  r.desc = d;
  r.trigger = c.isTrigger;
  r.authoredLayer = c.gameObject().layer;
  r.scale = absScale(c.transform());
  if (!live(c)) return;
  if (!ok) {
    report(c, err + "; the collider is left out", r.error);
    return;
  }
  if (r.authoredLayer < 0 || r.authoredLayer > 31) {
    // The layer is used as a bit position in ray masks, hence 0..31. A local string is passed so
    // that r.error stays free for faults that leave the collider out.
    std::string note;
    report(c, "the object's layer " + std::to_string(r.authoredLayer) + " is outside 0..31; layer 0 is used", note);
    r.layer = 0;
  } else {
    r.layer = r.authoredLayer;
  }
  Rigidbody* rb = liveBodyAbove(c.gameObject());
  BodyRec* body = rb ? &bodyRec(*rb) : nullptr;
  // Bullet's triangle mesh and plane shapes serve static objects only. A trigger is exempt because
  // it never joins the compound.
  if (body && !r.trigger && (d.type == ShapeDesc::Type::Mesh || d.type == ShapeDesc::Type::Plane)) {
    report(c,
           "a triangle mesh or ground cannot move with the Rigidbody on " + rb->gameObject().path() +
               " (set convex, or move it off the body); the collider is left out",
           r.error);
    return;
  }
  if (!buildShape(r, d, r.scale)) return;
  r.error.clear();
  r.valid = true;
  r.body = body;
  // A solid part gets no Bullet object of its own; rebuildBody adds its shape to the compound.
  if (body && !r.trigger) {
    markBody(*body);
    return;
  }
  r.object = std::make_unique<btCollisionObject>();
  r.object->setCollisionShape(r.shape.get());
  r.object->setUserPointer(&r.proxy);
  // Triggers that move with a body carry the static flag as well: the solver never moves them, and
  // writeBack places them after each step.
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  r.object->setCollisionFlags(flags);
  r.object->setWorldTransform(poseOf(c.transform()) * r.local);
  // Bullet pairs two objects only when each one's mask contains the other's group. A static
  // trigger (group 8, mask 21) and a wall (group 2, mask 49) therefore never pair, while a trigger
  // on a body and a wall do.
  int group = kGroupStatic;
  int mask = kGroupDynamic | kGroupBodyTrigger | kGroupCharacter;
  if (r.trigger && body) {
    group = kGroupBodyTrigger;
    mask = kGroupDynamic | kGroupKinematic | kGroupStatic | kTriggerGroups;
  } else if (r.trigger) {
    group = kGroupTrigger;
    mask = kGroupDynamic | kGroupKinematic | kGroupBodyTrigger;
  }
  dynamics->addCollisionObject(r.object.get(), group, mask);
  // Asleep, as Bullet keeps static rigid bodies: the step leaves its bounds alone, and a
  // sleeping body resting on it is not tested against it again until it wakes.
  r.object->forceActivationState(staticBoundsEveryStep || body ? ACTIVE_TAG : ISLAND_SLEEPING);
  r.inWorld = true;
  if (r.trigger) triggersStale = true;
  if (!r.trigger) wakeBodies = true;
}

bool PhysicsWorld::Impl::buildShape(ColliderRec& r, const ShapeDesc& d, const Vec3& s) {
  if (!(s.x > 1e-6f && s.y > 1e-6f && s.z > 1e-6f) || !finite(s)) {
    report(*r.c,
           "the object's scale " + describeValue(r.c->transform().lossyScale()) +
               " is zero or not finite in some axis; the collider is left out",
           r.error);
    return false;
  }
  r.local = btTransform::getIdentity();
  switch (d.type) {
    case ShapeDesc::Type::Box: {
      const btVector3 half = toBt(d.size * s * 0.5f);
      auto box = std::make_unique<btBoxShape>(half);
      // Bullet keeps its margin inside the box; thin boxes need a thinner one.
      box->setMargin(std::min<btScalar>(0.04f, half.minAxis() == 0 ? 0.04f : 0.2f * half[half.minAxis()]));
      r.shape = std::move(box);
      r.local.setOrigin(toBt(d.center * s));
      break;
    }
    case ShapeDesc::Type::Sphere:
      r.shape = std::make_unique<btSphereShape>(d.radius * std::max({s.x, s.y, s.z}));
      r.local.setOrigin(toBt(d.center * s));
      break;
    case ShapeDesc::Type::Capsule: {
      const int a = d.axis;
      const float axial = s[a];
      const float radial = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
      const float radius = d.radius * radial;
      const float cylinder = std::max(0.0f, d.height * axial - 2 * radius);
      if (a == 0)
        r.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
      else if (a == 1)
        r.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
      else
        r.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
      r.local.setOrigin(toBt(d.center * s));
      break;
    }
    case ShapeDesc::Type::Mesh: {
      // Built beside the others of its batch from the same lists at the same scale.
      if (auto it = prebuiltMeshes.find(&r);
          it != prebuiltMeshes.end() && it->second.desc == d && it->second.scale == s && it->second.shape) {
        r.mesh = std::move(it->second.mesh);
        r.shape = std::move(it->second.shape);
        prebuiltMeshes.erase(it);
        break;
      }
      r.mesh = std::make_unique<btTriangleMesh>();
      const auto& v = *d.vertices;
      const auto& t = *d.triangles;
      for (std::size_t i = 0; i + 2 < t.size(); i += 3)
        r.mesh->addTriangle(toBt(v[static_cast<std::size_t>(t[i])] * s),
                            toBt(v[static_cast<std::size_t>(t[i + 1])] * s),
                            toBt(v[static_cast<std::size_t>(t[i + 2])] * s));
      r.shape = std::make_unique<btBvhTriangleMeshShape>(r.mesh.get(), true);
      break;
    }
    case ShapeDesc::Type::ConvexHull: {
      auto hull = std::make_unique<btConvexHullShape>();
      for (const Vec3& p : *d.vertices) hull->addPoint(toBt(p * s), false);
      hull->recalcLocalAabb();
      r.shape = std::move(hull);
      break;
    }
    case ShapeDesc::Type::Plane:
      r.shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
      break;
  }
  return true;
}

// A Bullet body has its origin at the centre of mass. An unrotated object at (0, 1, 0) with com
// (0, -0.5, 0) has its frame at (0, 0.5, 0).
btTransform PhysicsWorld::Impl::bodyFrame(const BodyRec& b) const {
  return poseOf(b.rb->transform()) * comOffset(b.com);
}

// Takes the body out of the simulation only; the btRigidBody is kept for rebuildBody to use again.
void PhysicsWorld::Impl::removeBody(BodyRec& b) {
  if (b.inWorld) dynamics->removeRigidBody(b.body.get());
  b.inWorld = false;
}

void PhysicsWorld::Impl::rebuildBody(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  removeBody(b);
  if (!live(rb)) return;

  b.kinematic = rb.isKinematic;
  b.gravity = rb.useGravity;
  b.com = rb.centerOfMass;
  if (!finite(b.com)) {
    std::string note;
    report(rb, "centerOfMass must be finite, found " + describeValue(rb.centerOfMass) + "; the origin is used", note);
    b.com = Vec3(0, 0, 0);
  }
  // The value is kept as the script wrote it, even when 1 stands in for it below. Otherwise
  // checkChanges would see a difference and rebuild the body every step.
  b.mass = rb.mass;
  b.error.clear();
  float mass = rb.mass;
  if (!b.kinematic && !positive(mass)) {
    report(rb, "mass must be positive, found " + describeValue(rb.mass) + "; 1 is used", b.error);
    mass = 1;
  }

  auto compound = std::make_unique<btCompoundShape>(true);
  std::vector<ColliderRec*> children;
  // Children are placed relative to the centre-of-mass frame, so b.com has to be settled before
  // this point.
  const btTransform inv = bodyFrame(b).inverse();
  std::function<void(SceneObject&, bool)> collect = [&](SceneObject& o, bool root) {
    if (!root && liveBodyOn(o) != nullptr) return;
    forEachCollider(o, [&](Collider& c) {
      if (c.rec_ == nullptr) return;
      ColliderRec& r = *c.rec_;
      if (!r.valid || r.trigger || r.body != &b || !r.shape) return;
      compound->addChildShape(inv * poseOf(c.transform()) * r.local, r.shape.get());
      // Pushed together with addChildShape, so that an index into children is also the compound's
      // child index.
      children.push_back(&r);
    });
    for (Transform* ch : o.transform().children()) collect(ch->gameObject(), false);
  };
  collect(rb.gameObject(), true);

  btCollisionShape* shape = compound.get();
  // A body of one part that sits on its centre of mass uses that part's shape as it is: a
  // compound of one child makes every contact and bound walk a tree for nothing.
  if (children.size() == 1 && isIdentity(compound->getChildTransform(0))) shape = compound->getChildShape(0);
  if (children.empty()) {
    // Bullet needs a shape to work out inertia even for a body with no colliders. The sphere
    // touches nothing, because such a body is added with empty group and mask.
    if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.5f);
    shape = b.placeholder.get();
  }
  btVector3 inertia(0, 0, 0);
  if (!b.kinematic) shape->calculateLocalInertia(mass, inertia);
  const btScalar bodyMass = b.kinematic ? 0 : mass;
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(bodyMass, nullptr, shape, inertia);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.proxy);
  } else {
    // The btRigidBody is reused rather than replaced, so that a vehicle built on it keeps a valid
    // pointer.
    b.body->setCollisionShape(shape);
    b.body->setMassProps(bodyMass, inertia);
  }
  b.compound.swap(compound);  // the old compound goes at the end of this scope, after the swap
  b.children = std::move(children);

  // A mass of 0 makes Bullet flag the body as static; that and any earlier kinematic flag are
  // cleared before the present state is set.
  int flags =
      b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.body->setCollisionFlags(flags);
  b.body->setDamping(0, 0);  // drag is ours, with the game-engine meaning
  b.body->setSleepingThresholds(0.05f, 0.05f);
  if (b.kinematic)
    b.body->forceActivationState(DISABLE_DEACTIVATION);
  else
    b.body->forceActivationState(ACTIVE_TAG);
  b.body->setDeactivationTime(0);
  if (b.gravity) {
    b.body->setFlags(b.body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  } else {
    // addRigidBody gives a body the world's gravity unless this flag is set, so the flag has to be
    // in place before the add below. The explicit zero clears what an earlier build left.
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(btVector3(0, 0, 0));
  }
  const btTransform frame = bodyFrame(b);
  b.body->setWorldTransform(frame);
  // With both poses equal the rebuild is not taken for motion; Bullet derives a kinematic body's
  // velocity from the difference between them.
  b.body->setInterpolationWorldTransform(frame);
  b.body->updateInertiaTensor();
  // The component holds the last step's motion, or what a script wrote since.
  btVector3 keptVel(0, 0, 0), keptAng(0, 0, 0);
  if (!b.kinematic) {
    keptVel = toBt(rb.velocity);
    keptAng = toBt(rb.angularVelocity);
  }
  b.body->setLinearVelocity(keptVel);
  b.body->setAngularVelocity(keptAng);
  b.body->setInterpolationLinearVelocity(keptVel);
  b.body->setInterpolationAngularVelocity(keptAng);
  b.body->clearForces();

  // Dynamic bodies and walkers do not pair, since this mask leaves out kGroupCharacter; kinematic
  // bodies do accept walkers.
  int group = kGroupDynamic;
  int mask = kGroupDynamic | kGroupStatic | kGroupKinematic | kTriggerGroups;
  if (b.children.empty()) {
    group = kGroupNone;
    mask = kGroupNone;
  } else if (b.kinematic) {
    group = kGroupKinematic;
    mask = kGroupDynamic | kTriggerGroups | kGroupCharacter;
  }
  dynamics->addRigidBody(b.body.get(), group, mask);
  b.inWorld = true;
  b.written = true;
  // The copies are made equal to the component, so that the syncBodies call that follows finds
  // nothing to apply.
  b.pos = rb.transform().position();
  b.rot = rb.transform().rotation();
  b.vel = rb.velocity = toGl(keptVel);
  b.angVel = rb.angularVelocity = toGl(keptAng);
}

void PhysicsWorld::Impl::syncBodies(bool poses) {
  for (BodyRec* bp : bodyList) {
    BodyRec& b = *bp;
    if (!b.inWorld) continue;
    Rigidbody& rb = *b.rb;
    if (poses) {
      const Transform& t = rb.transform();
      const Vec3 p = t.position();
      const Quat q = t.rotation();
      if (p != b.pos || q != b.rot) {
        // Kinematic bodies keep the interpolation pose, so Bullet sees them move and pushes
        // what they meet; a dynamic body placed by a script is simply there.
        const btTransform frame = bodyFrame(b);
        b.body->setWorldTransform(frame);
        if (!b.kinematic) b.body->setInterpolationWorldTransform(frame);
        b.body->activate(true);
        dynamics->updateSingleAabb(b.body.get());
        b.pos = p;
        b.rot = q;
      }
    }
    if (b.kinematic) continue;
    if (rb.velocity != b.vel) {
      b.body->setLinearVelocity(toBt(rb.velocity));
      b.body->activate(true);
      b.vel = rb.velocity;
    }
    if (rb.angularVelocity != b.angVel) {
      b.body->setAngularVelocity(toBt(rb.angularVelocity));
      b.body->activate(true);
      b.angVel = rb.angularVelocity;
    }
    if (wakeBodies) b.body->activate(true);
  }
  wakeBodies = false;
}

namespace {
bool any(const Vec3& v) { return v.x != 0 || v.y != 0 || v.z != 0; }
}  // namespace

void PhysicsWorld::Impl::prepareStep(float dt) {
  for (BodyRec* bp : bodyList) {
    BodyRec& b = *bp;
    Rigidbody& rb = *b.rb;
    auto& f = rb.pending_;
    // Forces on a kinematic body or one outside the Bullet world are dropped, not saved up for
    // later.
    if (!b.inWorld || b.kinematic) {
      f = {};
      if (b.inWorld) {
        b.preVel = toGl(b.body->getLinearVelocity());
        b.preAngVel = toGl(b.body->getAngularVelocity());
      }
      continue;
    }
    btRigidBody& body = *b.body;
    // Taken before drag and the pending impulses are applied, so neither shows in these values.
    b.preVel = toGl(body.getLinearVelocity());
    b.preAngVel = toGl(body.getAngularVelocity());
    const float drag = std::isfinite(rb.drag) ? std::max(0.0f, rb.drag) : 0.0f;
    const float angularDrag = std::isfinite(rb.angularDrag) ? std::max(0.0f, rb.angularDrag) : 0.0f;
    // Dividing can slow a body but never reverse it, however large the drag. With drag 1 and dt
    // 0.02 a speed of 10 becomes about 9.8.
    if (drag > 0) body.setLinearVelocity(body.getLinearVelocity() / (1 + drag * dt));
    if (angularDrag > 0) body.setAngularVelocity(body.getAngularVelocity() / (1 + angularDrag * dt));
    if (!any(f.force) && !any(f.impulse) && !any(f.torque) && !any(f.angularImpulse) && !any(f.angularAcceleration) &&
        !any(f.angularVelocityChange))
      continue;
    // A sleeping body would not respond to the push.
    body.activate(true);
    // World inertia from the principal moments, so that angular accelerations scale with it.
    const btVector3 invLocal = body.getInvInertiaDiagLocal();
    // An inverse moment of 0 means the body cannot be turned about that axis; it stays 0 here
    // instead of causing a division by zero.
    const btVector3 local(invLocal.x() > 0 ? 1 / invLocal.x() : 0, invLocal.y() > 0 ? 1 / invLocal.y() : 0,
                          invLocal.z() > 0 ? 1 / invLocal.z() : 0);
    const btMatrix3x3& r = body.getWorldTransform().getBasis();
    const btMatrix3x3 inertia = r.scaled(local) * r.transpose();
    // Impulses change the velocity at once, while forces act over the step. On 2 kg an impulse of
    // 10 adds 5 m/s; a force of 10 for 0.02 s adds 0.1.
    body.applyCentralImpulse(toBt(f.impulse));
    // Multiplying by the inertia cancels the inverse inertia Bullet applies, so a velocity change
    // comes out the same whatever the body's mass or shape.
    body.applyTorqueImpulse(toBt(f.angularImpulse) + inertia * toBt(f.angularVelocityChange));
    body.applyCentralForce(toBt(f.force));
    body.applyTorque(toBt(f.torque) + inertia * toBt(f.angularAcceleration));
    f = {};
  }
}

void PhysicsWorld::Impl::placeObject(ColliderRec& r) {
  if (!r.inWorld) return;
  r.object->setWorldTransform(poseOf(r.c->transform()) * r.local);
  dynamics->updateSingleAabb(r.object.get());
}

void PhysicsWorld::Impl::writeBack() {
  // Parents first: a body below another body is placed in the world its parent now has. The
  // list is in key order already, and a stable sort by depth keeps that order within a depth.
  writeOrder.clear();
  bool nested = false;
  for (BodyRec* bp : bodyList) {
    if (!bp->inWorld) continue;
    int depth = 0;
    for (const Transform* t = bp->rb->transform().parent(); t; t = t->parent()) ++depth;
    nested = nested || depth > 0;
    writeOrder.emplace_back(depth, bp);
  }
  if (nested)
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  writingBack = true;
  for (auto& [depth, bp] : writeOrder) {
    BodyRec& b = *bp;
    Rigidbody& rb = *b.rb;
    // A sleeping body has not moved, so its transform is left alone once it has been written.
    if (!b.kinematic && (b.body->isActive() || !b.written)) {
      const btTransform pose = b.body->getWorldTransform() * comOffset(-b.com);
      Transform& t = rb.transform();
      t.setPosition(toGl(pose.getOrigin()));
      t.setRotation(toGl(pose.getRotation()));
      // Read back from the transform rather than taken from Bullet: under a parent, the conversion
      // to local space rounds, and syncBodies would take the difference for a script's move.
      b.pos = t.position();
      b.rot = t.rotation();
      b.written = true;
    }
    b.vel = rb.velocity = toGl(b.body->getLinearVelocity());
    b.angVel = rb.angularVelocity = toGl(b.body->getAngularVelocity());
  }
  writingBack = false;
  refreshTriggers();
  // Done after all bodies have their final poses, since these colliders sit on or below a body's
  // object and take their place from it.
  for (ColliderRec* r : bodyTriggers) placeObject(*r);
}

void PhysicsWorld::Impl::dropCollider(const Collider& c, std::vector<ContactEvent>& exits) {
  auto it = colliders.find(&c);
  if (it == colliders.end()) return;
  ColliderRec& r = *it->second;
  // The list may already hold exits from other colliders of the same object, and only those added
  // here are to be flagged.
  const std::size_t firstExit = exits.size();
  for (auto p = triggerPairs.begin(); p != triggerPairs.end();) {
    if (p->second.a == &c || p->second.b == &c) {
      ContactEvent e;
      e.type = ContactEvent::Exit;
      e.key = p->first;
      e.a = p->second.a;
      e.aAlive = p->second.aAlive;
      e.b = p->second.b;
      e.bAlive = p->second.bAlive;
      e.aBody = p->second.aBody;
      e.bBody = p->second.bBody;
      exits.push_back(std::move(e));
      p = triggerPairs.erase(p);
    } else {
      ++p;
    }
  }
  // Runs once the pairs are erased, so the map shows what still touches. If a bus has two
  // colliders in a gate and loses one, the bus itself is told of no exit.
  if (exits.size() > firstExit) markBodyContacts(exits, firstExit, nullptr, triggerPairs);
  // Collision pairs go without an event, as there is no exit type for them.
  std::erase_if(touching, [&](const PairKey& p) { return p.first == r.key || p.second == r.key; });
  removeColliderObject(r);
  leaveBody(r);
  forgetCollider(r);
  r.c->rec_ = nullptr;
  colliders.erase(it);
}

// Fills the gap with the last record instead of shifting the rest: dropping B from A, B, C, D
// leaves A, D, C with D's slot now 1. The list is therefore in no particular order.
void PhysicsWorld::Impl::forgetCollider(ColliderRec& r) {
  ColliderRec* last = colliderList.back();
  colliderList[r.slot] = last;
  last->slot = r.slot;
  colliderList.pop_back();
  if (!r.c->editsAnnounced()) std::erase(polledColliders, &r);
}

void PhysicsWorld::Impl::refreshTriggers() {
  if (!triggersStale) return;
  triggersStale = false;
  bodyTriggers.clear();
  // Static triggers are left out because processMoved places them when their object moves.
  for (ColliderRec* r : colliderList)
    if (r->trigger && r->inWorld && r->body) bodyTriggers.push_back(r);
}

}  // namespace engine
