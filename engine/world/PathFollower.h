#pragma once
// Walking along authored waypoints. The object waits until the bool parameter of the
// Animator on it (by default "walk") is set, then walks from where it stands through each
// waypoint in turn at `speed`, facing the way it goes, and stands at the last one. Time is
// game time: a pause stops the walk where it is. A figure that should trip triggers on its
// way carries a collider and a kinematic rigid body, as any moving object must.
//
// PathFollower  waypoints   transforms to pass, in order (their world positions when reached)
//               speed       metres per second of game time (1.4, a person's pace)
//               parameter   the Animator bool that sets it going ("walk"); empty walks at once
//               faceTravel  turn about Y to face each leg (true)
//               loop        after the last waypoint, on to the first again (false)
//               next        state: the waypoint walked to
//               walking     state: moving this frame
//               arrived     state: stood at the last waypoint
//               distance    state: metres walked so far
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace engine {

class PathFollower : public Component {
 public:
  std::vector<TransformRef> waypoints;
  float speed = 1.4f;
  std::string parameter = "walk";
  bool faceTravel = true;
  bool loop = false;
  int next = 0;
  bool walking = false;
  bool arrived = false;
  float distance = 0;

  void Update() override;
  // Whether the Animator bool (or an empty parameter) says walk.
  bool told() const;
  static void describe(Kind<PathFollower>& k);
};

}  // namespace engine
