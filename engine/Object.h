/*
 * Defines the scene tree: each SceneObject holds one Transform by value and owns its components,
 * while the links between transforms are plain pointers that own nothing. Pose and layer fields
 * are watched, so editing them leads through watchedChanged to the world's subsystems. Lifetime is
 * published through a shared flag that references check before use. World is a friend because it
 * drives the activation and registration state kept here.
 */
#pragma once
// Scene objects and their transforms.
#include <memory>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Math.h"
#include "engine/Watched.h"

namespace engine {

// Declared only, because Component.h includes this header. Code that instantiates GetComponent
// needs the full Component type for its dynamic_cast.
class Component;
class SceneObject;
class World;
struct KindInfo;

// Cannot be copied, as parent and children refer to it by address.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : object_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& gameObject() const { return object_; }

  // Local values are the only stored pose. Each field is given its owner so that an edit can be
  // reported; code that writes through raw() must call watchedChanged itself.
  Watched<Vec3, Transform> localPosition{this, {0, 0, 0}};
  // The quaternion lists w first, so this is the identity rotation.
  Watched<Quat, Transform> localRotation{this, {1, 0, 0, 0}};
  Watched<Vec3, Transform> localScale{this, {1, 1, 1}};

  Vec3 position() const;
  void setPosition(const Vec3& world);
  Quat rotation() const;
  void setRotation(const Quat& world);
  // Angles are derived from the quaternion, not remembered: setting -30 about one axis reads back
  // as about 330. Avoid stepping an angle by reading it back, since near x = 90 the y and z values
  // can jump.
  Vec3 eulerAngles() const { return math::toEuler(rotation()); }
  void setEulerAngles(const Vec3& deg) { setRotation(math::fromEuler(deg)); }
  Vec3 localEulerAngles() const { return math::toEuler(localRotation); }
  void setLocalEulerAngles(const Vec3& deg) { localRotation = math::fromEuler(deg); }
  // Any pose or scale edit: the world's systems are told the object moved.
  void watchedChanged();
  Vec3 lossyScale() const;

  // The direction axes come from rotation alone, so they keep unit length whatever the scale.
  Vec3 forward() const { return rotation() * math::forward(); }
  Vec3 right() const { return rotation() * math::right(); }
  Vec3 up() const { return rotation() * math::up(); }

  void lookAt(const Vec3& point, const Vec3& worldUp = {0, 1, 0});
  void rotate(const Vec3& axis, float degrees, bool worldSpace = false);
  void rotateEuler(const Vec3& degrees, bool worldSpace = false);
  void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void translate(const Vec3& delta, bool worldSpace = false);

  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  // Ignores position and scale, so a direction keeps its length.
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
  Mat4 localToWorld() const;

  Transform* parent() const { return parent_; }
  // Keeps the world pose when `keepWorld` is set, as re-parenting in an editor does.
  void setParent(Transform* parent, bool keepWorld = true);
  std::size_t childCount() const { return children_.size(); }
  // Throws IndexOutOfRange for a negative or too large index.
  Transform& child(long long index) const { return *at(children_, index, "children"); }
  Transform* find(const std::string& childName) const;
  const std::vector<Transform*>& children() const { return children_; }
  long long siblingIndex() const;

 private:
  SceneObject& object_;
  Transform* parent_ = nullptr;
  // Order matters: it decides siblingIndex and which of several equally named children find
  // returns. setParent appends at the end.
  std::vector<Transform*> children_;
};

// Cannot be copied or moved, since its transform, watched layer and outside pointers all hold its
// address.
class SceneObject {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  Watched<int, SceneObject> layer{this, 0};
  void watchedChanged();  // a layer edit reaches the world's systems as a move does

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return world_; }

  // The object's own switch. It can be true while activeInHierarchy is false, when an ancestor is
  // switched off.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(const std::string& t) const { return tag == t; }

  template <class T>
  T* GetComponent() const {
    // Returns the first match in list order; the cast also accepts kinds derived from T, whereas
    // the lookup by name needs the exact kind.
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  Component* GetComponent(const std::string& kind) const;
  template <class T>
  T& AddComponent();
  Component& AddComponent(const std::string& kind);
  // Holding components by unique_ptr keeps their addresses stable when the list grows.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Path from its scene root, "Canvas/PauseDialog".
  std::string path() const;
  // 0 for objects that survive scene loads.
  int sceneId() const { return sceneId_; }
  bool destroyed() const { return destroyed_; }
  // A Ref to the object's Transform uses this token too, because the transform lives and dies with
  // the object.
  const std::shared_ptr<bool>& aliveToken() const { return alive_; }
  std::uint64_t id() const { return id_; }

 private:
  friend class World;
  friend class SceneLoader;
  friend class Transform;
  World& world_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  // Starts false, unlike activeSelf_, so a new object does not count as active until the world has
  // worked out its state.
  bool activeInHierarchy_ = false;
  bool destroyed_ = false;
  bool destroyRequested_ = false;
  // While false, pose and layer edits are not reported, and re-parenting does not propagate
  // activity.
  bool registered_ = false;  // known to the world's frame loop
  bool announced_ = false;   // subsystems were told it is active
  int sceneId_ = 0;
  std::uint64_t id_ = 0;
  // Shared so that the flag outlives the object for as long as a reference still holds it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
