#pragma once
// A light obstacle the bus can knock over, such as a stunt track's hurdle block: a rigid body
// that tumbles when hit and, a few seconds after it was last moved, stands up again where it
// was placed, so that a revived bus meets the hurdle it crashed into.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"

namespace game {

class Knockable : public engine::Component {
 public:
  float standUpAfter = 4;  // seconds of game time after it was displaced

  void Start() override;
  void FixedUpdate() override;
  bool knocked() const { return knocked_; }
  static void describe(engine::Kind<Knockable>& k);

 private:
  engine::Vec3 home_{0, 0, 0};
  engine::Quat homeRotation_{1, 0, 0, 0};
  float since_ = 0;
  bool knocked_ = false;
};

}  // namespace game
