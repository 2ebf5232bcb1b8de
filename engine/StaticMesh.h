#pragma once
// Scenery that never moves, authored as one triangle list: a town's roads, buildings and
// hills come as a few of these rather than thousands of primitives, so that a phone draws
// them in a few calls.
//
// StaticMesh  vertices   x, y, z, x, y, z, ... in the object's space
//             triangles  three vertex indices per triangle, counter-clockwise seen from the
//                        side that faces out
//             paints     [{"color": "#rrggbb", "pattern": 0}, ...]; pattern 1 draws rows of
//                        windows on the walls (faces that stand upright), 2 ripples (water)
//             parts      paint index, triangle count, paint index, triangle count, ...: the
//                        triangles in order, in runs of one paint
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Registry.h"

namespace engine {

struct Paint {
  Color color{0.8f, 0.8f, 0.8f, 1};
  int pattern = 0;
  bool operator==(const Paint&) const = default;
  static void describe(Fields<Paint>& f);
};

class StaticMesh : public Component {
 public:
  std::vector<float> vertices;
  std::vector<int> triangles;
  std::vector<Paint> paints;
  std::vector<int> parts;

  std::size_t vertexCount() const { return vertices.size() / 3; }
  Vec3 vertex(std::size_t i) const { return {vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]}; }
  // Empty when the lists fit together; otherwise what is wrong, naming the field and index.
  std::string problem() const;
  static void describe(Kind<StaticMesh>& k);
};

}  // namespace engine
