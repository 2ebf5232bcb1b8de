#pragma once
// The multi-mode mover of the stunt tracks and the town: bobbing and sliding blocks,
// pendulums, spinning wheels. The first mode flag that is set, in declaration order of
// the flags below, decides the motion; every mode writes the local transform once a frame
// and follows the global game clock, so that movers with equal settings run in step.
//
// Registered as "ObstacleAnimation": the engine's clip player already owns "Animation".
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class Animation : public engine::Component {
 public:
  int height = 10;  // travel of the position modes; a length of 0 or less leaves them still
  float CenterofMovement = 0;
  float speed = 0;
  bool isVertical = false;
  bool isHorizontalRight = false;
  bool isHorizontalLeft = false;
  bool isPendolumMovement = false;
  bool isVerticalRoundMovement = false;
  bool isVerticalForwardRoundMovement = false;  // kept for the scenes: no mode reads it
  bool isHorizontalPendolumRoundMovement = false;
  bool isHorizantalYAxisFixMovementForward = false;
  bool isHorizantalYAxisFixMovementReverse = false;
  bool isHorizantalXAxisFixMovementForward = false;
  bool isHorizantalXAxisFixMovementReverse = false;
  bool isVerticalZAxisPingPong = false;
  bool isVerticalYAxisPingPong = false;
  float MaxAngleDeflection = 40;

  void Update() override;
  // The triangle wave that rises from 0 to `length` and falls back, `length` above 0.
  static float Tri(float v, float length);
  static void describe(engine::Kind<Animation>& k);

 private:
  // Offset along the segment of the position modes at game time `t`, or false (with one
  // warning for the life of the component) when `height` cannot make a segment.
  bool travel(double t, float& out);
  bool warned_ = false;
};

}  // namespace game
