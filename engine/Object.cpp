#include "engine/Object.h"

#include <cmath>

#include "engine/Registry.h"
#include "engine/World.h"

namespace engine {

// ---------------------------------------------------------------- Transform

void Transform::watchedChanged() {
  // Objects the world has not registered yet are edited silently, so a scene can be built up
  // without reporting half-made poses.
  if (object_.registered_)
    for (Subsystem* s : object_.world().subsystems()) s->moved(object_);
}

Mat4 Transform::localToWorld() const {
  // Scale acts first, then rotation, then translation; the parent's matrix goes on the left
  // because it applies last.
  Mat4 m = glm::translate(Mat4(1.0f), localPosition.get()) * glm::mat4_cast(localRotation.get()) *
           glm::scale(Mat4(1.0f), localScale.get());
  return parent_ ? parent_->localToWorld() * m : m;
}

Vec3 Transform::position() const {
  return parent_ ? Vec3(parent_->localToWorld() * Vec4(localPosition.get(), 1.0f)) : localPosition.get();
}

// Under a parent at x = 10 with scale 2, world x = 14 is stored as local x = 2.
void Transform::setPosition(const Vec3& world) {
  // Told even when the value is the same: a body placed where it already is still stops
  // being where the simulation would have taken it.
  localPosition.raw() = parent_ ? Vec3(glm::inverse(parent_->localToWorld()) * Vec4(world, 1.0f)) : world;
  watchedChanged();
}

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation.get() : localRotation.get(); }

void Transform::setRotation(const Quat& world) {
  // Removes the parent's rotation from the left, the reverse of how rotation() composes it.
  // Normalizing stops rounding errors from building up over repeated edits.
  localRotation.raw() = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world);
  watchedChanged();
}

// Multiplies the scales axis by axis and ignores rotations in between, so under a rotated,
// unevenly scaled chain it is only an approximation.
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale.get() : localScale.get(); }

void Transform::lookAt(const Vec3& point, const Vec3& worldUp) {
  const Vec3 dir = point - position();
  // A target at the object's own position gives no direction, so the present rotation is kept.
  if (glm::length(dir) < 1e-6f) return;
  setRotation(math::lookRotation(dir, worldUp));
}

void Transform::rotate(const Vec3& axis, float degrees, bool worldSpace) {
  const Quat q = math::angleAxis(degrees, axis);
  // Multiplying on the left turns about world axes, on the right about the object's own axes.
  if (worldSpace)
    setRotation(q * rotation());
  else
    localRotation = glm::normalize(localRotation.get() * q);
}

void Transform::rotateEuler(const Vec3& degrees, bool worldSpace) {
  const Quat q = math::fromEuler(degrees);
  if (worldSpace)
    setRotation(q * rotation());
  else
    localRotation = glm::normalize(localRotation.get() * q);
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  const Quat q = math::angleAxis(degrees, axis);
  // Swings the offset from the pivot: around the origin, 90 degrees about +Y takes (1, 0, 0) to
  // (0, 0, -1). The rotation set next turns the object by the same amount, so it keeps its side
  // towards the pivot.
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::translate(const Vec3& delta, bool worldSpace) {
  // A local delta is rotated but not scaled, unlike a point passed to transformPoint.
  setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

Vec3 Transform::transformPoint(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 1.0f)); }
Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
  return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1.0f));
}

void Transform::setParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) throw MissingReference("cannot parent " + object_.name + " under its own child");
  const Vec3 wp = position();
  const Quat wr = rotation();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  object_.world().structureChanged();
  if (keepWorld) {
    localPosition.raw() = parent_ ? Vec3(glm::inverse(parent_->localToWorld()) * Vec4(wp, 1.0f)) : wp;
    localRotation.raw() = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * wr) : wr;
  }
  // A new parent changes the world pose or scale: those who mirror it are told.
  watchedChanged();
  if (object_.registered_ && !object_.destroyed_) {
    const bool parentActive = parent_ ? parent_->object_.activeInHierarchy() : true;
    object_.world().propagateActive(object_, parentActive);
  }
}

Transform* Transform::find(const std::string& childName) const {
  // Resolves a path one name at a time: "A/B" looks for A among the direct children, then for B
  // among A's. A missing step ends the walk with null.
  if (childName.find('/') != std::string::npos) {
    const Transform* cur = this;
    std::size_t start = 0;
    while (cur && start <= childName.size()) {
      const auto slash = childName.find('/', start);
      const std::string seg = childName.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      cur = cur->find(seg);
      if (slash == std::string::npos) return const_cast<Transform*>(cur);
      start = slash + 1;
    }
    return nullptr;
  }
  // Searches direct children only, and the first in child order wins among equal names.
  for (Transform* c : children_)
    if (c->object_.name == childName) return c;
  return nullptr;
}

long long Transform::siblingIndex() const {
  // A root gives 0, the same as a first child.
  if (!parent_) return 0;
  for (std::size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i] == this) return static_cast<long long>(i);
  return 0;
}

// ---------------------------------------------------------------- SceneObject

SceneObject::SceneObject(World& world, std::string n) : name(std::move(n)), world_(world), transform_(*this) {}

// References share this flag and may outlive the object, so they read false here instead of
// touching freed memory.
SceneObject::~SceneObject() { *alive_ = false; }

void SceneObject::watchedChanged() { transform_.watchedChanged(); }

void SceneObject::SetActive(bool active) { world_.setActive(*this, active); }

Component* SceneObject::GetComponent(const std::string& kind) const {
  for (const auto& c : components_)
    if (!c->destroyed() && c->kindName() == kind) return c.get();
  return nullptr;
}

Component& SceneObject::AddComponent(const std::string& kind) {
  const KindInfo* k = Registry::instance().find(kind);
  // Throws before the object is changed.
  if (k == nullptr) throw MissingReference("unknown component kind \"" + kind + "\"");
  return world_.addComponent(*this, *k);
}

std::string SceneObject::path() const {
  std::string p = name;
  for (Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name + "/" + p;
  return p;
}

}  // namespace engine
