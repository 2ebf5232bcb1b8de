#pragma once
// The stunt-track run on the player's bus: the track checkpoints are shown one at a time
// and counted, and a fall into the water splashes and restarts the level a second later.
// Water is met either as a surface the body hits or as a volume it sinks into: ray-cast
// wheels ride on any solid surface, so a sea the bus must fall into is authored as a trigger.
//
// One bus serves all twenty tracks, so the bus names no checkpoint group of its own: at
// start-up it takes the active object tagged "TrackCheckPoints", which is the group of the
// track the gameplay controller switched on. A group set in the scene wins over the lookup.
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class VehicleGameControl : public engine::Component {
 public:
  engine::ObjectRef waterParticels;
  engine::ObjectRef CheckPoints;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnCollisionEnter(engine::Collision& collision) override;
  static void describe(engine::Kind<VehicleGameControl>& k);

 private:
  void UpdateCount();
  void DisableParicles();
  void splash();

  std::vector<engine::ObjectRef> checkpoints;
  int checkPointachieved = 0;
};

}  // namespace game
