#pragma once
// Records the bus's poses for a few seconds, then plays them back in reverse, fast.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class TimeLord : public engine::Component {
 public:
  float timeRecordAmount = 8;
  std::string timeRewindKey;  // empty: no key
  // Set from the scene, this starts recording at the first update; later the key toggles it.
  bool recordMoment = false;
  engine::ObjectRef target;
  float elaspedTime = 0;
  // Entry i here and entry i of targetrotation are the same frame, so change both lists together.
  std::vector<engine::Vec3> targetMovements;
  std::vector<engine::Vec3> targetrotation;

  void Update() override;
  void RecordTargetsMovementForSeconds(engine::SceneObject& recorded, float seconds);
  // The lists are held by reference across frames and must outlive the routine.
  engine::Routine ReverseTime(engine::ObjectRef rewound, std::vector<engine::Vec3>& past,
                              std::vector<engine::Vec3>& myrot);
  void ClearTargetMovements() { targetMovements.clear(); }
  void ClearTargetRotations() { targetrotation.clear(); }
  void ClearTargetrotation() { targetrotation.clear(); }
  void SetTarget(engine::SceneObject* t) { target = t; }
  // Returns the live list, which a rewind reverses and then clears.
  const std::vector<engine::Vec3>& getTargetsMovements() const { return targetMovements; }
  const std::vector<engine::Vec3>& getTargetsrotation() const { return targetrotation; }
  static void describe(engine::Kind<TimeLord>& k);

 private:
  void setKinematic(bool on);
};

}  // namespace game
