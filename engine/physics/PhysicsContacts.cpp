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

void PhysicsWorld::Impl::findTriggerPairs(std::map<PairKey, TriggerPair>& now) {
  // The broadphase already keeps every pair whose bounds meet, triggers included; the narrow
  // test of those pairs runs here, at the poses the step ended with, on algorithms and
  // manifolds that live as long as the pair does.
  auto file = [&](const ColliderRec& t, const ColliderRec& o) {
    // Two triggers meet once, filed under the older one.
    const bool ordered = !o.trigger || t.key < o.key;
    const ColliderRec& a = ordered ? t : o;
    const ColliderRec& b = ordered ? o : t;
    now.emplace(PairKey{a.key, b.key}, TriggerPair{a.c, a.alive, b.c, b.alive, a.body ? a.body->key : OrderKey{},
                                                   b.body ? b.body->key : OrderKey{}});
  };
  const btDispatcherInfo& info = dynamics->getDispatchInfo();
  btBroadphasePairArray& pairs = broadphase->getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    btBroadphasePair& pair = pairs[i];
    if (!isTriggerPair(pair)) continue;
    auto* obj0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* obj1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const Proxy* p0 = proxyOf(obj0);
    const Proxy* p1 = proxyOf(obj1);
    if (p0 == nullptr || p1 == nullptr) continue;
    // The trigger side first; the other side may be a trigger too, a collider or a body.
    const bool firstIsTrigger = p0->collider && p0->collider->trigger;
    const ColliderRec& t = firstIsTrigger ? *p0->collider : *p1->collider;
    const Proxy& other = firstIsTrigger ? *p1 : *p0;
    btCollisionObject* otherObj = firstIsTrigger ? obj1 : obj0;
    if (other.body) {
      if (other.body->children.empty() || other.body == t.body) continue;
    } else if (!triggerPairAllowed(t, *other.collider)) {
      continue;
    }
    const btCollisionObjectWrapper w0(nullptr, obj0->getCollisionShape(), obj0, obj0->getWorldTransform(), -1, -1);
    const btCollisionObjectWrapper w1(nullptr, obj1->getCollisionShape(), obj1, obj1->getWorldTransform(), -1, -1);
    if (pair.m_algorithm == nullptr) {
      pair.m_algorithm = dispatcher->findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
      if (pair.m_algorithm == nullptr) continue;
    }
    // Points kept from the last step would keep a body inside a step after it left: each
    // test starts afresh.
    triggerManifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(triggerManifolds);
    for (int m = 0; m < triggerManifolds.size(); ++m) triggerManifolds[m]->clearManifold();
    btManifoldResult result(&w0, &w1);
    pair.m_algorithm->processCollision(&w0, &w1, info, &result);
    triggerManifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(triggerManifolds);
    for (int m = 0; m < triggerManifolds.size(); ++m) {
      const btPersistentManifold* pm = triggerManifolds[m];
      const bool otherFirst = pm->getBody0() == otherObj;
      for (int c = 0; c < pm->getNumContacts(); ++c) {
        const btManifoldPoint& pt = pm->getContactPoint(c);
        if (pt.getDistance() > 0) continue;
        const ColliderRec* o =
            other.collider ? other.collider : colliderOf(otherObj, otherFirst ? pt.m_index0 : pt.m_index1);
        if (o != nullptr) file(t, *o);
      }
    }
  }
}

void PhysicsWorld::Impl::findContacts(std::vector<ContactEvent>& events) {
  std::map<PairKey, TriggerPair> now;
  findTriggerPairs(now);
  auto event = [](ContactEvent::Type type, const PairKey& key, const TriggerPair& p) {
    ContactEvent e;
    e.aBody = p.aBody;
    e.bBody = p.bBody;
    e.type = type;
    e.key = key;
    e.a = p.a;
    e.aAlive = p.aAlive;
    e.b = p.b;
    e.bAlive = p.bAlive;
    return e;
  };
  const std::size_t firstTrigger = events.size();
  for (const auto& [key, p] : triggerPairs)
    if (!now.count(key)) events.push_back(event(ContactEvent::Exit, key, p));
  for (const auto& [key, p] : now)
    if (!triggerPairs.count(key)) events.push_back(event(ContactEvent::Enter, key, p));
  for (const auto& [key, p] : now) events.push_back(event(ContactEvent::Stay, key, p));
  markBodyContacts(events, firstTrigger, &triggerPairs, now);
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
  std::vector<PairKey>& stillTouching = touchingScratch;
  stillTouching.clear();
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
    const bool was = isTouching(key);
    if (!was && acc.minDistance > kTouching) continue;
    stillTouching.push_back(key);  // in key order, as `found` is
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
    ColliderRec* ca = forA[0].thisCollider->rec_;
    ColliderRec* cb = forA[0].otherCollider->rec_;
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
  touching.swap(stillTouching);
}

namespace {
void bodyContactsOf(const std::map<PairKey, TriggerPair>& pairs, std::vector<BodyContact>& out) {
  out.clear();
  for (const auto& [key, p] : pairs) {
    if (p.aBody != OrderKey{}) out.emplace_back(p.aBody, key.second);
    if (p.bBody != OrderKey{}) out.emplace_back(p.bBody, key.first);
  }
  std::sort(out.begin(), out.end());
}
}  // namespace

void PhysicsWorld::Impl::markBodyContacts(std::vector<ContactEvent>& events, std::size_t first,
                                          const std::map<PairKey, TriggerPair>* before,
                                          const std::map<PairKey, TriggerPair>& after) {
  if (before) bodyContactsOf(*before, bodyContactsBefore);
  bodyContactsOf(after, bodyContactsAfter);
  // Each kind of event is told to a body once per step; the lists are a handful long.
  std::vector<BodyContact>& told = bodyContactsTold;
  for (const int type : {ContactEvent::Exit, ContactEvent::Enter, ContactEvent::Stay}) {
    told.clear();
    for (std::size_t i = first; i < events.size(); ++i) {
      ContactEvent& e = events[i];
      if (e.type != type) continue;
      auto hears = [&](const OrderKey& body, const OrderKey& other) {
        if (body == OrderKey{}) return true;
        const BodyContact bc{body, other};
        if (type == ContactEvent::Exit && std::binary_search(bodyContactsAfter.begin(), bodyContactsAfter.end(), bc))
          return false;  // another part of the body is still in it
        if (type == ContactEvent::Enter && before &&
            std::binary_search(bodyContactsBefore.begin(), bodyContactsBefore.end(), bc))
          return false;  // another part of the body was in it already
        if (std::find(told.begin(), told.end(), bc) != told.end()) return false;
        told.push_back(bc);
        return true;
      };
      e.aBodyTold = hears(e.aBody, e.key.second);
      e.bBodyTold = hears(e.bBody, e.key.first);
    }
  }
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
  if (e.type == ContactEvent::CollisionEnter && !isTouching(e.key)) return;
  Collider& a = *e.a;
  Collider& b = *e.b;
  auto tell = [&](Collider& side, bool bodyTold, const char* name, auto&& call) {
    const Rigidbody* body = liveBodyAbove(side.gameObject());
    for (SceneObject* o : contactListeners(side, body)) {
      if (!bodyTold && body && o == &body->gameObject()) continue;
      for (std::size_t i = 0; i < o->components().size(); ++i) {
        Component* comp = o->components()[i].get();
        if (comp->destroyed() || !comp->isActiveAndEnabled()) continue;
        world.guard(comp, name, [&] { call(*comp); });
      }
    }
  };
  switch (e.type) {
    case ContactEvent::Exit:
      tell(a, e.aBodyTold, "OnTriggerExit", [&](Component& c) { c.OnTriggerExit(b); });
      tell(b, e.bBodyTold, "OnTriggerExit", [&](Component& c) { c.OnTriggerExit(a); });
      break;
    case ContactEvent::Enter:
      tell(a, e.aBodyTold, "OnTriggerEnter", [&](Component& c) { c.OnTriggerEnter(b); });
      tell(b, e.bBodyTold, "OnTriggerEnter", [&](Component& c) { c.OnTriggerEnter(a); });
      break;
    case ContactEvent::Stay:
      tell(a, e.aBodyTold, "OnTriggerStay", [&](Component& c) { c.OnTriggerStay(b); });
      tell(b, e.bBodyTold, "OnTriggerStay", [&](Component& c) { c.OnTriggerStay(a); });
      break;
    case ContactEvent::CollisionEnter:
      tell(a, e.aBodyTold, "OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(*e.forA); });
      tell(b, e.bBodyTold, "OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(*e.forB); });
      break;
  }
}

}  // namespace engine
