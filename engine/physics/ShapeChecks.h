#pragma once
// Checks shared by the collider kinds; the messages name the field and what was found.
#include <cmath>
#include <sstream>
#include <string>

#include "engine/Math.h"

namespace engine {

inline bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool positive(float v) { return std::isfinite(v) && v > 0; }
inline bool positive(const Vec3& v) { return positive(v.x) && positive(v.y) && positive(v.z); }

inline std::string describeValue(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
inline std::string describeValue(const Vec3& v) {
  std::ostringstream s;
  s << "[" << v.x << ", " << v.y << ", " << v.z << "]";
  return s.str();
}

template <class V>
bool fail(std::string& error, const char* field, const V& value, const char* rule) {
  error = std::string(field) + " " + rule + ", found " + describeValue(value);
  return false;
}

}  // namespace engine
