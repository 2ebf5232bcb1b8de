#pragma once
// The finish confetti: every child of the object is a piece that flutters down through a box
// in front of the camera, spinning and swaying, and starts again at the top when it has
// fallen through. It keeps falling behind the level-complete dialog (real time).
//
// Confetti  area   x, y, z size of the box, metres, centred on the object (6, 5, 2)
//           fall   metres a second (1.6)
//           spin   degrees a second, the fastest piece (360)
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"

namespace game {

class Confetti : public engine::Component {
 public:
  engine::Vec3 area{6, 5, 2};
  float fall = 1.6f;
  float spin = 360;

  void OnEnable() override;
  void Update() override;
  static void describe(engine::Kind<Confetti>& k);

 private:
  struct Piece {
    engine::Vec3 spin{0, 0, 0};  // degrees a second about each axis
    float speed = 1, phase = 0;
    engine::Vec3 angles{0, 0, 0};
    float x = 0;  // where it sways about
  };
  float random();
  void scatter(std::size_t i, bool anywhere);
  std::vector<Piece> pieces_;
  unsigned seed_ = 12345;
  double clock_ = 0;
};

}  // namespace game
