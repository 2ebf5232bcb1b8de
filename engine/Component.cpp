/*
 * Hands a component's requests for timers, routines, enabling and lookups to the world its object
 * belongs to, passing the component along where the world must know who asked. The world is
 * reached through object_, which starts null, so these requests need an attached component and
 * cannot be made from a constructor. SendMessage stays within the object and calls its components
 * through the registry.
 */
#include "engine/Component.h"

#include "engine/Registry.h"
#include "engine/World.h"

namespace engine {

const std::string& Component::kindName() const { return kind_->name; }

void Component::setEnabled(bool on) { world().setEnabled(*this, on); }

void Component::Invoke(const std::string& op, float delay) { world().invoke(*this, op, delay, 0, false); }
void Component::InvokeRepeating(const std::string& op, float delay, float rate) {
  world().invoke(*this, op, delay, rate, true);
}
void Component::CancelInvoke() { world().cancelInvoke(*this, nullptr); }
void Component::CancelInvoke(const std::string& op) { world().cancelInvoke(*this, &op); }
bool Component::IsInvoking(const std::string& op) const { return world().isInvoking(*this, op); }
void Component::StartCoroutine(Routine r) { world().startRoutine(*this, std::move(r)); }
void Component::StopAllCoroutines() { world().stopRoutines(*this); }

void Component::SendMessage(const std::string& op) const {
  // Indexes and rereads the size on each turn, because a called operation may add components, and
  // a growing vector would invalidate iterators.
  for (std::size_t i = 0; i < gameObject().components().size(); ++i) {
    Component& c = *gameObject().components()[i];
    if (c.kind().op(op)) Registry::call(c, op, {});
  }
}
void Component::SendMessage(const std::string& op, float arg) const {
  for (std::size_t i = 0; i < gameObject().components().size(); ++i) {
    Component& c = *gameObject().components()[i];
    // Components whose kind lacks the operation are passed over; the sender itself is called too
    // if its kind has it.
    if (c.kind().op(op)) Registry::call(c, op, arg);
  }
}

SettingsStore& Component::store() const { return world().store(); }
Input& Component::input() const { return world().input(); }
const Time& Component::time() const { return world().time(); }
SceneObject* Component::Find(const std::string& nameOrPath) const { return world().find(nameOrPath); }
SceneObject* Component::FindWithTag(const std::string& tag) const { return world().findWithTag(tag); }
void Component::Destroy(SceneObject& obj) const { world().Destroy(obj); }
void Component::DontDestroyOnLoad(SceneObject& obj) const { world().DontDestroyOnLoad(obj); }

}  // namespace engine
