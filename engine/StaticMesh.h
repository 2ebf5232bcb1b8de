#pragma once
// Scenery that never moves, authored as one triangle list: a town's roads, buildings and
// hills come as a few of these rather than thousands of primitives, so that a phone draws
// them in a few calls.
//
// StaticMesh  vertices   x, y, z, x, y, z, ... in the object's space
//             triangles  three vertex indices per triangle, counter-clockwise seen from the
//                        side that faces out
//                        Both take a list of numbers, or for big meshes a string "b64:..."
//                        holding the values as little-endian 32-bit floats (vertices) or
//                        integers (triangles), which a scene reads many times faster.
//             paints     [{"color": "#rrggbb", "pattern": 0}, ...]; pattern 1 draws rows of
//                        windows on the walls (faces that stand upright), 2 ripples (water)
//             parts      paint index, triangle count, paint index, triangle count, ...: the
//                        triangles in order, in runs of one paint
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Registry.h"

namespace engine {

// A list of numbers that a scene file may also give packed (see above).
template <class T>
struct Packed : std::vector<T> {
  using std::vector<T>::vector;
  using std::vector<T>::operator=;
};

// Decodes base64 into `out`; false on a character outside the alphabet or a bad length.
bool decodeBase64(std::string_view text, std::string& out);
// The number of bytes `text` decodes to, or npos for a length no base64 text has; and the
// decoding into that many bytes at `out` (false on a character outside the alphabet).
std::size_t base64Size(std::string_view text);
bool decodeBase64(std::string_view text, char* out);

template <class T>
struct Codec<Packed<T>> {
  static constexpr const char* expected = "a list of numbers or a \"b64:...\" string";
  static void read(Packed<T>& v, const Json& j, ReadContext& ctx) {
    if (j.is_string()) {
      const std::string& s = j.get_ref<const std::string&>();
      const std::string_view text = std::string_view(s).substr(s.rfind("b64:", 0) == 0 ? 4 : s.size());
      const std::size_t bytes = base64Size(text);
      if (s.rfind("b64:", 0) != 0 || bytes == std::string::npos || bytes % sizeof(T) != 0) fieldTypeError(expected, j);
      // Straight into the list: a town's meshes are too big to decode twice.
      v.resize(bytes / sizeof(T));
      if (!decodeBase64(text, reinterpret_cast<char*>(v.data()))) fieldTypeError(expected, j);
      return;
    }
    Codec<std::vector<T>>::read(v, j, ctx);
  }
  static Json write(const Packed<T>& v) { return Codec<std::vector<T>>::write(v); }
};

struct Paint {
  Color color{0.8f, 0.8f, 0.8f, 1};
  int pattern = 0;
  bool operator==(const Paint&) const = default;
  static void describe(Fields<Paint>& f);
};

class StaticMesh : public Component {
 public:
  Packed<float> vertices;
  Packed<int> triangles;
  std::vector<Paint> paints;
  std::vector<int> parts;

  std::size_t vertexCount() const { return vertices.size() / 3; }
  Vec3 vertex(std::size_t i) const { return {vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]}; }
  // Empty when the lists fit together; otherwise what is wrong, naming the field and index.
  std::string problem() const;
  static void describe(Kind<StaticMesh>& k);
};

}  // namespace engine
