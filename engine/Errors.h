#pragma once
// The failures a callback can raise. The engine catches them at the callback boundary;
// game code raises them only through the checked accessors.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

struct MissingReference : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct IndexOutOfRange : std::out_of_range {
  using std::out_of_range::out_of_range;
};

// Pointer check for lookups the scene must satisfy ("PleaseWait" must exist).
template <class T>
T& need(T* p, const std::string& what) {
  if (p == nullptr) throw MissingReference("missing " + what);
  return *p;
}

// Checked array entry, with the list's name in the message.
template <class V>
auto& at(V& list, long long index, const char* name) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size())
    throw IndexOutOfRange(std::string(name) + "[" + std::to_string(index) + "] is out of range (size " +
                          std::to_string(list.size()) + ")");
  return list[static_cast<std::size_t>(index)];
}

}  // namespace engine
