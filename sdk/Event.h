#pragma once
// An SDK event that components subscribe their handlers to. The ad SDKs let the game
// subscribe the same handler on every scene load; a handler already subscribed is kept once,
// so each event still reaches it once. A handler whose component is gone is skipped.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Component.h"
#include "engine/World.h"

namespace sdk {

template <class... Args>
class Event {
 public:
  explicit Event(const char* name = "event") : name_(name) {}

  template <class C>
  void subscribe(C& owner, void (C::*handler)(Args...)) {
    const std::string key = keyOf(handler);
    for (const Slot& s : slots_)
      if (s.owner == &owner && s.key == key && *s.alive) return;
    std::erase_if(slots_, [](const Slot& s) { return !*s.alive; });
    slots_.push_back({&owner, key, owner.aliveToken(), [&owner, handler](Args... a) { (owner.*handler)(a...); }});
  }

  // Runs every live handler; a handler that fails is reported against its component and the
  // others still run.
  void fire(Args... args) const {
    const std::vector<Slot> copy = slots_;
    for (const Slot& s : copy) {
      if (!*s.alive) continue;
      engine::World::current().guard(s.owner, name_, [&] { s.call(args...); });
    }
  }

  std::size_t subscribers() const {
    std::size_t n = 0;
    for (const Slot& s : slots_) n += *s.alive ? 1 : 0;
    return n;
  }
  const char* name() const { return name_; }

 private:
  struct Slot {
    engine::Component* owner;
    std::string key;
    std::shared_ptr<bool> alive;
    std::function<void(Args...)> call;
  };

  // A member pointer names its handler; its bytes and type tell two handlers apart.
  template <class F>
  static std::string keyOf(F handler) {
    std::string key(typeid(F).name());
    key.append(reinterpret_cast<const char*>(&handler), sizeof handler);
    return key;
  }

  const char* name_;
  std::vector<Slot> slots_;
};

}  // namespace sdk
