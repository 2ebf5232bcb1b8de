#pragma once
// A value whose writes are announced to its owner, `owner->watchedChanged()`. Systems that
// keep their own copy of a value (physics keeps shapes, layers and poses) then learn of an
// edit when it happens instead of comparing every copy on every step.
//
// Reads convert to `const T&` (use `get()` where a template needs the plain type); a write
// always replaces the whole value, so `t.localPosition = p` is seen and `.x = 1` does not
// compile.
#include <utility>

namespace engine {

template <class T, class Owner>
class Watched {
 public:
  Watched(Owner* owner, T value) : value_(std::move(value)), owner_(owner) {}
  Watched(const Watched&) = delete;
  Watched& operator=(const Watched& other) { return *this = other.value_; }

  Watched& operator=(const T& v) {
    // NaN is never equal to itself, so writing one is always announced.
    const bool same = value_ == v;
    value_ = v;
    if (!same) owner_->watchedChanged();
    return *this;
  }
  operator const T&() const { return value_; }  // NOLINT(google-explicit-constructor): reads as the value
  const T& get() const { return value_; }

  // C++20 derives the reversed order and != from this one.
  friend bool operator==(const Watched& a, const T& b) { return a.value_ == b; }

 private:
  // The owner writes silently when it announces the change itself.
  friend Owner;
  T& raw() { return value_; }

  T value_;
  Owner* owner_;
};

}  // namespace engine
