#pragma once
// Calls into components that may be missing from a scene: found by single instance
// lookup at the moment of the call; when absent the call is skipped with a debug line.
#include <string>

#include "engine/Log.h"
#include "engine/World.h"

namespace game {

template <class T, class F>
bool withInstance(const char* kind, const char* what, F&& fn) {
  T* t = engine::World::current().findObjectOfType<T>();
  if (t == nullptr) {
    engine::Log::Info(std::string(kind) + " not in the scene; skipped " + what);
    return false;
  }
  fn(*t);
  return true;
}

}  // namespace game
