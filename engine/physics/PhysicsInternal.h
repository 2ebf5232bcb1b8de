#pragma once
// Bullet lives behind this header; only the physics layer's own sources include it.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastVehicle.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toGl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toGl(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform poseOf(const Transform& t) { return btTransform(toBt(t.rotation()), toBt(t.position())); }

// Collision filter groups. Triggers pair in the broadphase with what may report to them, but
// the step's own narrow phase skips those pairs: who is inside a trigger is asked after the
// step, at the poses the step ended with.
enum FilterGroup : int {
  kGroupNone = 0,
  kGroupDynamic = 1,
  kGroupStatic = 2,
  kGroupKinematic = 4,
  kGroupTrigger = 8,       // a trigger on static scenery
  kGroupBodyTrigger = 16,  // a trigger that moves with a rigid body
  kGroupCharacter = 32,    // a walking capsule: it sweeps against static and kinematic shapes
};
constexpr int kTriggerGroups = kGroupTrigger | kGroupBodyTrigger;
inline bool isTriggerPair(const btBroadphasePair& p) {
  return ((p.m_pProxy0->m_collisionFilterGroup | p.m_pProxy1->m_collisionFilterGroup) & kTriggerGroups) != 0;
}
// A walker's pairs are narrow-tested only by its own controller, in the character pass:
// the step's solver must never push a bus off a capsule it cannot see.
inline bool isCharacterPair(const btBroadphasePair& p) {
  return ((p.m_pProxy0->m_collisionFilterGroup | p.m_pProxy1->m_collisionFilterGroup) & kGroupCharacter) != 0;
}
inline bool& inCharacterPass() {
  static bool on = false;
  return on;
}

// Creation order of the object, then order of first sight: the key everything is sorted by.
struct OrderKey {
  std::uint64_t object = 0;
  std::uint64_t seq = 0;
  auto operator<=>(const OrderKey&) const = default;  // NOLINT(modernize-use-nullptr): clang-tidy misreads it
};
using PairKey = std::pair<OrderKey, OrderKey>;

struct ColliderRec;
struct BodyRec;

// The user pointer of every Bullet object the world owns; exactly one side is set.
struct Proxy {
  ColliderRec* collider = nullptr;
  BodyRec* body = nullptr;
};

struct ColliderRec {
  Collider* c = nullptr;
  std::shared_ptr<bool> alive;
  OrderKey key;
  Proxy proxy;
  BodyRec* body = nullptr;  // the rigid body it moves with
  bool dirty = false;
  // As built: a move compares the scale and layer with these, and colliders whose fields are
  // not announced (meshes) compare all of them every step.
  bool valid = false;
  bool trigger = false;
  bool shapeOk = false;
  std::string shapeError;
  ShapeDesc desc;
  Vec3 scale{1, 1, 1};
  int layer = 0;
  int authoredLayer = 0;
  std::string error;
  btTransform local = btTransform::getIdentity();  // shape within the collider's object
  std::unique_ptr<btTriangleMesh> mesh;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // static and trigger colliders only
  bool inWorld = false;
  std::size_t slot = 0;  // index in Impl::colliderList
};

struct BodyRec {
  Rigidbody* rb = nullptr;
  std::shared_ptr<bool> alive;
  OrderKey key;
  Proxy proxy;
  bool dirty = false;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // for a body with no colliders
  std::vector<ColliderRec*> children;          // compound child order
  bool inWorld = false;
  // As applied.
  float mass = 1;
  Vec3 com{0, 0, 0};
  bool kinematic = false;
  bool gravity = true;
  std::string error;
  // What the last step wrote into the component; anything else there came from a script.
  bool written = false;
  Vec3 pos{0, 0, 0};
  Quat rot{1, 0, 0, 0};
  Vec3 vel{0, 0, 0};
  Vec3 angVel{0, 0, 0};
  // Motion going into the last step: what an impact happened at.
  Vec3 preVel{0, 0, 0};
  Vec3 preAngVel{0, 0, 0};
};

class CharacterController;
// A walker's capsule. Its ghost carries no user pointer, so that contacts, triggers and rays
// pass it by: the walker's own trigger colliders are what the game sees.
struct CharacterRec {
  CharacterController* cc = nullptr;
  std::shared_ptr<bool> alive;
  std::unique_ptr<btCapsuleShape> shape;
  std::unique_ptr<btPairCachingGhostObject> ghost;
  std::unique_ptr<btKinematicCharacterController> controller;
  Vec3 feet{0, 0, 0};  // where the last step left the object, to tell a script's move
  // As built: a change rebuilds the capsule.
  float radius = 0, height = 0, step = 0, slope = 0;
  Vec3 center{0, 0, 0};
  std::string error;
  ~CharacterRec();
};

class VehicleCaster;
struct VehicleRec {
  RaycastVehicle* handle = nullptr;
  BodyRec* body = nullptr;
  std::uint64_t version = 0;
  Vec3 comAtBuild{0, 0, 0};
  std::unique_ptr<VehicleCaster> caster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  ~VehicleRec();
};

struct TriggerPair {
  Collider* a = nullptr;
  std::shared_ptr<bool> aAlive;
  Collider* b = nullptr;
  std::shared_ptr<bool> bAlive;
  // The rigid body each side moves with, when it does (an empty key when not).
  OrderKey aBody{};
  OrderKey bBody{};
};

// A body touching a collider through any of its parts: what the body's own object hears of.
using BodyContact = std::pair<OrderKey, OrderKey>;  // body, other collider

struct ContactEvent {
  enum Type { Exit, Enter, Stay, CollisionEnter } type = Enter;
  PairKey key;
  Collider* a = nullptr;
  std::shared_ptr<bool> aAlive;
  Collider* b = nullptr;
  std::shared_ptr<bool> bAlive;
  // Collision enter only: what each side is told.
  std::shared_ptr<Collision> forA, forB;
  // Trigger events: whether the object of the rigid body behind each side hears this one.
  // A bus with two colliders in one gate is one contact for the bus's own components.
  OrderKey aBody{};
  OrderKey bBody{};
  bool aBodyTold = true;
  bool bBodyTold = true;
};

struct PhysicsWorld::Impl {
  explicit Impl(World& world);
  ~Impl();

  World& world;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btBroadphaseInterface> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;

  std::unordered_map<const Collider*, std::unique_ptr<ColliderRec>> colliders;
  std::unordered_map<const Rigidbody*, std::unique_ptr<BodyRec>> bodies;
  std::vector<BodyRec*> bodyList;                    // the same, in key order, for the passes
  std::vector<std::pair<int, BodyRec*>> writeOrder;  // scratch for writeBack
  std::vector<std::unique_ptr<VehicleRec>> vehicles;
  std::unique_ptr<btGhostPairCallback> ghostPairs;
  std::vector<std::unique_ptr<CharacterRec>> characters;  // in order of joining
  std::vector<ColliderRec*> colliderList;                 // dense, for the per-step passes
  // Colliders whose fields are not announced when written (meshes): compared every step.
  std::vector<ColliderRec*> polledColliders;
  bool triggersStale = true;               // bodyTriggers needs collecting again
  std::vector<ColliderRec*> bodyTriggers;  // triggers that move with a rigid body
  btManifoldArray triggerManifolds;        // scratch for the trigger pass
  std::vector<const Collider*> dirtyColliders;
  std::vector<const Rigidbody*> dirtyBodies;
  std::vector<SceneObject*> movedObjects;  // since the last sync, repeats allowed
  std::vector<SceneObject*> movedScratch;
  std::map<PairKey, TriggerPair> triggerPairs;
  // Collision pairs in touch after the last step, in key order.
  std::vector<PairKey> touching;
  std::vector<PairKey> touchingScratch;
  bool isTouching(const PairKey& k) const { return std::binary_search(touching.begin(), touching.end(), k); }
  std::uint64_t nextSeq = 1;
  bool writingBack = false;
  bool dispatching = false;
  std::vector<ContactEvent> deferredExits;  // raised by a callback while others were being told
  bool wakeBodies = false;
  // Some body or walker may stand elsewhere than Bullet has it. Every pose write is announced
  // (moved), so while this is clear a query can skip comparing every pose, which is most of
  // its cost when many bodies hang below parents.
  bool posesStale = true;
  bool staticBoundsEveryStep = false;
  float lastDt = 0.02f;

  // ---- bookkeeping (PhysicsWorld.cpp) ----
  ColliderRec& colliderRec(Collider& c);
  BodyRec& bodyRec(Rigidbody& rb);
  void markCollider(ColliderRec& r);
  void markBody(BodyRec& b);
  void markSubtree(SceneObject& obj, const Rigidbody* except);
  Rigidbody* liveBodyAbove(const SceneObject& obj) const;
  void report(const Component& c, const std::string& what, std::string& last);

  // Structure, moves and teleports: what a query needs. The step compares every pose itself.
  void sync(bool always);
  void checkChanges();  // edits nobody announced: mesh lists and rigid body settings
  void processMoved();
  void processDirty();
  // Triangle meshes and their trees, built side by side for a batch of rebuilds that holds
  // several large ones (a level's load); buildShape takes them as it would have built them.
  struct PrebuiltMesh {
    ShapeDesc desc;
    Vec3 scale;
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
  };
  std::map<const ColliderRec*, PrebuiltMesh> prebuiltMeshes;
  void prebuildMeshes(const std::vector<ColliderRec*>& batch);
  void rebuildCollider(ColliderRec& r);
  bool buildShape(ColliderRec& r, const ShapeDesc& d, const Vec3& scale);
  void removeColliderObject(ColliderRec& r);
  void leaveBody(ColliderRec& r);
  void rebuildBody(BodyRec& b);
  void removeBody(BodyRec& b);
  btTransform bodyFrame(const BodyRec& b) const;
  void syncBodies(bool poses);
  void prepareStep(float dt);
  void writeBack();
  void placeObject(ColliderRec& r);
  void dropCollider(const Collider& c, std::vector<ContactEvent>& exits);
  void forgetCollider(ColliderRec& r);
  bool unchanged(const ColliderRec& r) const;
  void refreshTriggers();
  void findTriggerPairs(std::map<PairKey, TriggerPair>& now);
  // Sets the body flags of trigger events from `first` on: an enter is the body's when none
  // of its parts touched that collider before (`before`), an exit when none does after
  // (`after`), a stay once per step.
  void markBodyContacts(std::vector<ContactEvent>& events, std::size_t first,
                        const std::map<PairKey, TriggerPair>* before, const std::map<PairKey, TriggerPair>& after);
  std::vector<BodyContact> bodyContactsBefore, bodyContactsAfter, bodyContactsTold;  // scratch

  // ---- vehicles (PhysicsVehicles.cpp) ----
  void syncVehicles(float dt);
  void readVehicles();
  void detachVehicles(BodyRec& b);
  void detachVehicle(VehicleRec& v);
  VehicleRec* vehicleRec(const RaycastVehicle& v);

  // ---- characters (PhysicsCharacters.cpp) ----
  void buildCharacter(CharacterRec& r);
  void removeCharacter(CharacterRec& r);
  void syncCharacters(bool poses);
  void stepCharacters(float dt);

  // ---- contacts (PhysicsContacts.cpp) ----
  bool triggerPairAllowed(const ColliderRec& trigger, const ColliderRec& other) const;
  void findContacts(std::vector<ContactEvent>& events);
  void dispatch(std::vector<ContactEvent>& events);
  void deliver(ContactEvent& e);
  void reportExits(std::vector<ContactEvent>& exits);
  bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask, RaycastHit& out,
               bool triggers, const btCollisionObject* skip);
};

// The collider behind a Bullet object; for a body, the compound child at `childIndex`.
ColliderRec* colliderOf(const btCollisionObject* obj, int childIndex);

// The nearest collider along a ray, by our rules: layers, triggers on request, one object
// left out (the vehicle's own body).
struct RayCallback : btCollisionWorld::RayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, int layerMask, bool triggers, const btCollisionObject* skip)
      : from(from), to(to), layerMask(static_cast<unsigned>(layerMask)), triggers(triggers), skip(skip) {}
  bool layerOk(const ColliderRec& r) const { return (layerMask & (1u << static_cast<unsigned>(r.layer))) != 0; }
  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override;

  btVector3 from, to;
  unsigned layerMask;
  bool triggers;
  const btCollisionObject* skip;
  ColliderRec* hit = nullptr;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 1, 0};
};

// Who hears about a contact of `c`: its own object and, when that differs, the object of the
// rigid body it moves with.
std::vector<SceneObject*> contactListeners(const Collider& c, const Rigidbody* body);

}  // namespace engine
