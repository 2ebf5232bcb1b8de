// Who touches whom after a step, and telling the components about it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/World.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

bool alive(const std::shared_ptr<bool>& token) { return token && *token; }

const Proxy* proxyOf(const btCollisionObject* obj) {
  return obj ? static_cast<const Proxy*>(obj->getUserPointer()) : nullptr;
}

OrderKey keyOf(const Proxy& p) { return p.collider ? p.collider->key : p.body->key; }

// How fast a body was going at a point as the step began: by the end of the step it met
// something, the solver has already stopped it.
Vec3 velocityAt(const btCollisionObject* obj, const Vec3& point) {
  const Proxy* p = proxyOf(obj);
  const btRigidBody* rb = btRigidBody::upcast(obj);
  if (p == nullptr || p->body == nullptr || rb == nullptr) return {0, 0, 0};
  return p->body->preVel + glm::cross(p->body->preAngVel, point - toGl(rb->getCenterOfMassPosition()));
}

// Triggers are asked, after the step, which colliders overlap them.
struct TriggerCallback : btCollisionWorld::ContactResultCallback {
  TriggerCallback(const PhysicsWorld::Impl& impl, const ColliderRec& trigger) : impl(impl), trigger(trigger) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Proxy* p = proxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (p == nullptr) return false;
    if (p->body) return !p->body->children.empty() && (trigger.body != p->body);
    return p->collider != &trigger && impl.triggerPairAllowed(trigger, *p->collider);
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0) return 0;
    const bool selfFirst = w0->getCollisionObject() == trigger.object.get();
    ColliderRec* other =
        colliderOf(selfFirst ? w1->getCollisionObject() : w0->getCollisionObject(), selfFirst ? i1 : i0);
    if (other != nullptr && impl.triggerPairAllowed(trigger, *other) &&
        std::find(found.begin(), found.end(), other) == found.end())
      found.push_back(other);
    return 0;
  }

  const PhysicsWorld::Impl& impl;
  const ColliderRec& trigger;
  std::vector<ColliderRec*> found;
};

// Shapes this close count as touching: Bullet may stop a landing body a hair above the
// ground rather than in it.
constexpr float kTouching = 0.005f;
// Points in the manifold within this of touching count as contacts of an enter.
constexpr float kContactSlop = 0.01f;

}  // namespace

ColliderRec* colliderOf(const btCollisionObject* obj, int childIndex) {
  const Proxy* p = proxyOf(obj);
  if (p == nullptr) return nullptr;
  if (p->collider) return p->collider;
  const auto& kids = p->body->children;
  if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < kids.size() &&
      kids[static_cast<std::size_t>(childIndex)])
    return kids[static_cast<std::size_t>(childIndex)];
  for (ColliderRec* r : kids)
    if (r) return r;
  return nullptr;
}

std::vector<SceneObject*> contactListeners(const Collider& c, const Rigidbody* body) {
  std::vector<SceneObject*> out{&c.gameObject()};
  if (body && &body->gameObject() != &c.gameObject()) out.push_back(&body->gameObject());
  return out;
}

bool PhysicsWorld::Impl::triggerPairAllowed(const ColliderRec& trigger, const ColliderRec& other) const {
  // Parts of one body do not report each other, and static scenery touching a static trigger
  // is not news: one side has to be a rigid body.
  if (trigger.body && trigger.body == other.body) return false;
  return trigger.body != nullptr || other.body != nullptr;
}

// ---------------------------------------------------------------- straight-line tests

bool RayCallback::needsCollision(btBroadphaseProxy* proxy) const {
  const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (obj == skip) return false;
  const Proxy* p = proxyOf(obj);
  if (p == nullptr) return false;
  if (p->collider) return (!p->collider->trigger || triggers) && layerOk(*p->collider);
  return !p->body->children.empty();
}

btScalar RayCallback::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
  const Proxy* p = proxyOf(r.m_collisionObject);
  if (p == nullptr) return m_closestHitFraction;
  ColliderRec* rec = p->collider;
  if (p->body) {
    // A body's parts can sit on other layers than the body.
    rec = colliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0);
    if (rec == nullptr || !layerOk(*rec)) return m_closestHitFraction;
  }
  m_closestHitFraction = r.m_hitFraction;
  m_collisionObject = r.m_collisionObject;
  normal = normalInWorldSpace ? r.m_hitNormalLocal
                              : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  point.setInterpolate3(from, to, r.m_hitFraction);
  hit = rec;
  return r.m_hitFraction;
}

bool PhysicsWorld::Impl::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                                 RaycastHit& out, bool triggers, const btCollisionObject* skip) {
  const float length = glm::length(direction);
  if (!(length > 1e-9f) || !std::isfinite(length) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
      !std::isfinite(origin.z) || !(maxDistance > 0))
    return false;
  const float reach = std::min(maxDistance, Physics::MaxRayLength);
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + direction / length * reach);
  RayCallback cb(from, to, layerMask, triggers, skip);
  dynamics->rayTest(from, to, cb);
  if (!cb.hasHit() || cb.hit == nullptr) return false;
  out.point = toGl(cb.point);
  out.normal = glm::normalize(toGl(cb.normal));
  out.distance = cb.m_closestHitFraction * reach;
  out.collider = cb.hit->c;
  out.rigidbody = cb.hit->body ? cb.hit->body->rb : nullptr;
  return true;
}

// ---------------------------------------------------------------- contacts after a step

void PhysicsWorld::Impl::findContacts(std::vector<ContactEvent>& events) {
  // Triggers.
  refreshTriggers();
  std::map<PairKey, TriggerPair> now;
  auto file = [&](const ColliderRec& t, const TriggerCallback& cb) {
    for (ColliderRec* o : cb.found) {
      // Two triggers find each other twice; the pair is filed once, under the older one.
      const bool ordered = !o->trigger || t.key < o->key;
      const ColliderRec* a = ordered ? &t : o;
      const ColliderRec* b = ordered ? o : &t;
      now.emplace(PairKey{a->key, b->key}, TriggerPair{a->c, a->alive, b->c, b->alive});
    }
  };
  // A trigger that moves with a body can meet anything, so it searches the whole world.
  for (ColliderRec* t : bodyTriggers) {
    TriggerCallback cb(*this, *t);
    dynamics->contactTest(t->object.get(), cb);
    file(*t, cb);
  }
  // A still trigger only meets rigid bodies and triggers that ride on them. Each of those is
  // looked up among the still triggers by the same bounds the broadphase would test it by,
  // and the same narrow test follows, so the answers match a search from the trigger's side.
  if (stillTriggers.m_root != nullptr) {
    struct Near : btDbvt::ICollide {
      std::vector<ColliderRec*>* out = nullptr;
      void Process(const btDbvtNode* leaf) override { out->push_back(static_cast<ColliderRec*>(leaf->data)); }
    } nearTo;
    std::vector<ColliderRec*> hits;
    nearTo.out = &hits;
    btNodeStack stack;
    auto sameVolume = [](const btDbvtVolume& a, const btDbvtVolume& b) {
      return a.Mins() == b.Mins() && a.Maxs() == b.Maxs();
    };
    auto meet = [&](btCollisionObject* obj, BodyRec* body) {
      const auto* handle = static_cast<const btDbvtProxy*>(obj->getBroadphaseHandle());
      if (handle == nullptr || handle->leaf == nullptr) return;
      const btDbvtVolume& volume = handle->leaf->volume;
      std::vector<ColliderRec*>* near = &hits;
      if (body && body->nearTreeVersion == stillTriggersVersion && sameVolume(body->nearVolume, volume)) {
        near = &body->nearTriggers;
      } else {
        hits.clear();
        stillTriggers.collideTVNoStackAlloc(stillTriggers.m_root, volume, stack, nearTo);
        if (body) {
          body->nearTriggers = hits;
          body->nearVolume = volume;
          body->nearTreeVersion = stillTriggersVersion;
        }
      }
      for (ColliderRec* t : *near) {
        TriggerCallback cb(*this, *t);
        if (!cb.needsCollision(obj->getBroadphaseHandle())) continue;
        dynamics->contactPairTest(t->object.get(), obj, cb);
        file(*t, cb);
      }
    };
    for (auto& [rb, b] : bodies)
      if (b->inWorld && !b->children.empty()) meet(b->body.get(), b.get());
    for (ColliderRec* t : bodyTriggers) meet(t->object.get(), nullptr);
  }
  auto event = [](ContactEvent::Type type, const PairKey& key, const TriggerPair& p) {
    ContactEvent e;
    e.type = type;
    e.key = key;
    e.a = p.a;
    e.aAlive = p.aAlive;
    e.b = p.b;
    e.bAlive = p.bAlive;
    return e;
  };
  for (const auto& [key, p] : triggerPairs)
    if (!now.count(key)) events.push_back(event(ContactEvent::Exit, key, p));
  for (const auto& [key, p] : now)
    if (!triggerPairs.count(key)) events.push_back(event(ContactEvent::Enter, key, p));
  for (const auto& [key, p] : now) events.push_back(event(ContactEvent::Stay, key, p));
  triggerPairs = std::move(now);

  // Collisions: a pair starts when its shapes first touch and lasts while Bullet keeps a
  // contact between them, so that a resting body does not enter again and again.
  struct Acc {
    const btCollisionObject* first = nullptr;
    const btCollisionObject* second = nullptr;
    std::vector<const btPersistentManifold*> manifolds;
    float minDistance = std::numeric_limits<float>::infinity();
  };
  // One entry per manifold, then grouped by pair: a handful of pairs does not need a tree.
  struct Found {
    PairKey key;
    const btCollisionObject* first;
    const btCollisionObject* second;
    const btPersistentManifold* manifold;
    float minDistance;
  };
  std::vector<Found> found;
  const int count = dispatcher->getNumManifolds();
  found.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    const Proxy* p0 = proxyOf(m->getBody0());
    const Proxy* p1 = proxyOf(m->getBody1());
    if (p0 == nullptr || p1 == nullptr) continue;
    if ((p0->collider && p0->collider->trigger) || (p1->collider && p1->collider->trigger)) continue;
    const OrderKey k0 = keyOf(*p0), k1 = keyOf(*p1);
    const bool inOrder = k0 < k1;
    float minDistance = std::numeric_limits<float>::infinity();
    for (int j = 0; j < m->getNumContacts(); ++j)
      minDistance = std::min<float>(minDistance, m->getContactPoint(j).getDistance());
    found.push_back({inOrder ? PairKey{k0, k1} : PairKey{k1, k0}, inOrder ? m->getBody0() : m->getBody1(),
                     inOrder ? m->getBody1() : m->getBody0(), m, minDistance});
  }
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.key < b.key; });
  std::map<PairKey, int> stillTouching;
  Acc acc;
  for (std::size_t idx = 0; idx < found.size();) {
    const PairKey key = found[idx].key;
    acc.manifolds.clear();
    acc.minDistance = std::numeric_limits<float>::infinity();
    for (; idx < found.size() && found[idx].key == key; ++idx) {
      acc.first = found[idx].first;
      acc.second = found[idx].second;
      acc.manifolds.push_back(found[idx].manifold);
      acc.minDistance = std::min(acc.minDistance, found[idx].minDistance);
    }
    const bool was = touching.count(key) != 0;
    if (!was && acc.minDistance > kTouching) continue;
    stillTouching[key] = 0;
    if (was) continue;
    std::vector<ContactPoint> forA, forB;
    for (const btPersistentManifold* m : acc.manifolds) {
      const bool aFirst = m->getBody0() == acc.first;
      for (int j = 0; j < m->getNumContacts(); ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        if (pt.getDistance() > kContactSlop) continue;
        ColliderRec* ca = colliderOf(acc.first, aFirst ? pt.m_index0 : pt.m_index1);
        ColliderRec* cb = colliderOf(acc.second, aFirst ? pt.m_index1 : pt.m_index0);
        if (ca == nullptr || cb == nullptr) continue;
        const Vec3 point = toGl((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        const Vec3 normalA = toGl(aFirst ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB);
        forA.push_back({point, normalA, pt.getDistance(), ca->c, cb->c});
        forB.push_back({point, -normalA, pt.getDistance(), cb->c, ca->c});
      }
    }
    if (forA.empty()) continue;
    ColliderRec* ca = colliders.at(forA[0].thisCollider).get();
    ColliderRec* cb = colliders.at(forA[0].otherCollider).get();
    const Vec3 at = forA[0].point;
    const Vec3 relative = velocityAt(acc.first, at) - velocityAt(acc.second, at);
    ContactEvent e;
    e.type = ContactEvent::CollisionEnter;
    e.key = key;
    e.a = ca->c;
    e.aAlive = ca->alive;
    e.b = cb->c;
    e.bAlive = cb->alive;
    e.forA = std::make_shared<Collision>(*cb->c, cb->body ? cb->body->rb : nullptr);
    e.forA->contacts = std::move(forA);
    e.forA->relativeVelocity = relative;
    e.forB = std::make_shared<Collision>(*ca->c, ca->body ? ca->body->rb : nullptr);
    e.forB->contacts = std::move(forB);
    e.forB->relativeVelocity = -relative;
    events.push_back(std::move(e));
  }
  touching = std::move(stillTouching);
}

void PhysicsWorld::Impl::reportExits(std::vector<ContactEvent>& exits) {
  if (dispatching) {
    for (auto& e : exits) deferredExits.push_back(std::move(e));
    return;
  }
  dispatch(exits);
}

void PhysicsWorld::Impl::dispatch(std::vector<ContactEvent>& events) {
  const bool outer = !dispatching;
  dispatching = true;
  for (ContactEvent& e : events) {
    deliver(e);
    // A callback that ended other contacts: those exits follow the event that caused them.
    while (outer && !deferredExits.empty()) {
      auto exits = std::exchange(deferredExits, {});
      for (ContactEvent& x : exits) deliver(x);
    }
  }
  if (outer) dispatching = false;
}

void PhysicsWorld::Impl::deliver(ContactEvent& e) {
  if (!alive(e.aAlive) || !alive(e.bAlive)) return;
  // An earlier callback may have ended the contact.
  if ((e.type == ContactEvent::Enter || e.type == ContactEvent::Stay) && !triggerPairs.count(e.key)) return;
  if (e.type == ContactEvent::CollisionEnter && !touching.count(e.key)) return;
  Collider& a = *e.a;
  Collider& b = *e.b;
  auto tell = [&](Collider& side, const char* name, auto&& call) {
    for (SceneObject* o : contactListeners(side, liveBodyAbove(side.gameObject()))) {
      for (std::size_t i = 0; i < o->components().size(); ++i) {
        Component* comp = o->components()[i].get();
        if (comp->destroyed() || !comp->isActiveAndEnabled()) continue;
        world.guard(comp, name, [&] { call(*comp); });
      }
    }
  };
  switch (e.type) {
    case ContactEvent::Exit:
      tell(a, "OnTriggerExit", [&](Component& c) { c.OnTriggerExit(b); });
      tell(b, "OnTriggerExit", [&](Component& c) { c.OnTriggerExit(a); });
      break;
    case ContactEvent::Enter:
      tell(a, "OnTriggerEnter", [&](Component& c) { c.OnTriggerEnter(b); });
      tell(b, "OnTriggerEnter", [&](Component& c) { c.OnTriggerEnter(a); });
      break;
    case ContactEvent::Stay:
      tell(a, "OnTriggerStay", [&](Component& c) { c.OnTriggerStay(b); });
      tell(b, "OnTriggerStay", [&](Component& c) { c.OnTriggerStay(a); });
      break;
    case ContactEvent::CollisionEnter:
      tell(a, "OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(*e.forA); });
      tell(b, "OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(*e.forB); });
      break;
  }
}

}  // namespace engine
