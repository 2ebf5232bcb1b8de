#pragma once
// The walking figure ("person" mesh): clothes, skin, and two legs that swing from the hip
// while the figure moves. Whatever moves it (a path, a character controller, a script) makes
// it walk: the stride follows the ground it covers, so nothing has to tell the renderer.
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "engine/Math.h"
#include "frontend/Meshes.h"

namespace engine {
class SceneObject;
}

namespace frontend {

// Standing on y = 0, facing +Z, 1.75 m tall. Parts: 0 clothes, 1 skin, 2 left leg, 3 right leg.
MeshData buildPerson();

class PersonGait {
 public:
  // The leg angle of this figure this frame, in degrees; call once per figure per frame.
  float swing(const engine::SceneObject& figure);
  // The model matrix for `part`, given the figure's own and its leg angle.
  static engine::Mat4 partModel(const engine::Mat4& model, std::size_t part, float swingDegrees);

 private:
  struct State {
    engine::Vec3 last{0, 0, 0};
    float covered = 0;    // metres walked
    float amplitude = 0;  // 0 standing .. 1 in full stride
    long long seen = 0;
  };
  std::unordered_map<std::uint64_t, State> states_;
  long long frame_ = 0;
};

}  // namespace frontend
