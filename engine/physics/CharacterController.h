#pragma once
// A walking capsule moved by sweeps instead of forces: it slides along walls, climbs steps
// up to `stepOffset`, falls under the world's gravity and pushes nothing. Buildings and
// parked (kinematic) buses block it; bodies that drive about do not.
//
// The object's origin is the feet: the capsule sits `center` above it, upright whatever
// the object's rotation. A script moving the object places the capsule there on the next
// step. Only an active, enabled controller is in the world; a hidden walker keeps still.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"

namespace engine {

struct CharacterRec;

class CharacterController : public Component {
 public:
  float radius = 0.3f;
  float height = 1.8f;  // end to end, caps included
  Vec3 center{0, 0.9f, 0};
  float stepOffset = 0.35f;
  float slopeLimit = 45;  // degrees

  // Horizontal speed (world space, m/s) for the next physics steps; gravity comes on top.
  void SimpleMove(const Vec3& speed);
  const Vec3& wantedSpeed() const { return wanted_; }
  // After the last step: standing on something, and how fast the feet actually moved.
  bool isGrounded = false;
  Vec3 velocity{0, 0, 0};

  void OnEnable() override;
  void OnDisable() override;
  static void describe(Kind<CharacterController>& k);

 private:
  friend class PhysicsWorld;
  Vec3 wanted_{0, 0, 0};
  CharacterRec* rec_ = nullptr;
};

}  // namespace engine
