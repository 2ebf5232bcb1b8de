#pragma once
// Behaviour components and checked references to scene objects and components.
#include <memory>
#include <string>
#include <type_traits>

#include "engine/Errors.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class Collider;
class Rigidbody;
struct Collision;
class SettingsStore;
class Input;
struct Time;

// Which lifecycle callbacks a kind overrides; the frame loop skips the rest.
enum Callback : unsigned {
  kFixedUpdate = 1u << 0,
  kUpdate = 1u << 1,
  kLateUpdate = 1u << 2,
  kOnGUI = 1u << 3,
};

class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // Lifecycle, called by the world in the order of the frame.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDestroy() {}
  // Contacts, reported by the physics layer.
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(Collision&) {}
  // Platform events.
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}
  // What the physics layer looks for on every move, answered without a cast search.
  virtual Collider* asCollider() { return nullptr; }
  virtual Rigidbody* asRigidbody() { return nullptr; }
  virtual void OnSceneLoaded(const std::string&) {}

  SceneObject& gameObject() const { return *object_; }
  bool hasObject() const { return object_ != nullptr; }
  Transform& transform() const { return object_->transform(); }
  World& world() const { return object_->world(); }
  const KindInfo& kind() const { return *kind_; }
  const std::string& kindName() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }
  bool started() const { return started_; }
  bool destroyed() const { return destroyed_; }
  const std::shared_ptr<bool>& aliveToken() const { return alive_; }

  // Delayed calls of this component's own named operations, in scaled seconds.
  void Invoke(const std::string& op, float delay);
  void InvokeRepeating(const std::string& op, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(const std::string& op);
  bool IsInvoking(const std::string& op) const;
  // Runs the routine up to its first wait, then from the frame loop.
  void StartCoroutine(Routine r);
  void StopAllCoroutines();
  // Calls the named operation on every component of this object.
  void SendMessage(const std::string& op) const;
  void SendMessage(const std::string& op, float arg) const;

  // Shortcuts to the world's services.
  SettingsStore& store() const;
  Input& input() const;
  const Time& time() const;
  SceneObject* Find(const std::string& nameOrPath) const;
  SceneObject* FindWithTag(const std::string& tag) const;
  template <class T>
  T* FindObjectOfType() const;
  void Destroy(SceneObject& obj) const;
  void DontDestroyOnLoad(SceneObject& obj) const;

 private:
  friend class World;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  const KindInfo* kind_ = nullptr;
  unsigned callbacks_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool live_ = false;  // enabled, on an active object, not destroyed
  bool destroyRequested_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A reference that knows when its target is gone. Dereferencing an unset or destroyed
// target raises MissingReference, which the callback boundary reports.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) { reset(p); }   // NOLINT(google-explicit-constructor): refs are assigned from lookups
  Ref(T& p) { reset(&p); }  // NOLINT(google-explicit-constructor)
  void reset(T* p = nullptr) {
    ptr_ = p;
    if (p == nullptr) {
      alive_.reset();
    } else if constexpr (std::is_same_v<T, Transform>) {
      alive_ = p->gameObject().aliveToken();
    } else {
      alive_ = p->aliveToken();
    }
  }
  Ref& operator=(T* p) {
    reset(p);
    return *this;
  }
  bool valid() const { return ptr_ != nullptr && alive_ && *alive_; }
  explicit operator bool() const { return valid(); }
  T* get() const { return valid() ? ptr_ : nullptr; }
  T& operator*() const { return checked(); }
  T* operator->() const { return &checked(); }
  T& checked() const {
    if (!valid()) throw MissingReference(ptr_ == nullptr ? "reference is not set" : "referenced object was destroyed");
    return *ptr_;
  }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  // The scene object the reference points into (for paths and scenario lookups).
  SceneObject* object() const {
    if (!valid()) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>)
      return ptr_;
    else
      return &ptr_->gameObject();
  }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<bool> alive_;
};

using ObjectRef = Ref<SceneObject>;
using TransformRef = Ref<Transform>;

}  // namespace engine
