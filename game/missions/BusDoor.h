#pragma once
// The door of one bus, for the driver on foot: where getting out puts the walker (beside
// the door, on the kerb side), how near the walker must be to get back in, and the marker
// and guide target that show the way back once the walk's own goals are done.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"

namespace engine {
class World;
}

namespace game {

class BusDoor : public engine::Component {
 public:
  engine::ObjectRef vehicle;  // the bus this door belongs to
  engine::ObjectRef marker;   // shown while the walker should head back to the door
  float reach = 2.0f;         // metres from the door within which the walker can get in

  void Update() override;
  bool within(const engine::Vec3& p) const;
  // Before the driver steps out: keeps the kerb-side spot when there is room to stand and walk
  // there, and otherwise moves the spot to the bus's other side (a bus pulled up with its
  // door against a wall would put the walker inside it).
  void chooseOpenSide();
  static void describe(engine::Kind<BusDoor>& k);

  // The door of the bus being driven, or null when the level has none.
  static BusDoor* ofSelectedBus(const engine::World& world);

 private:
  float roomBeside(float side) const;

  bool kerbSideKnown_ = false;
  engine::Vec3 kerbSide_{0, 0, 0};  // the authored spot, in the bus pivot's space
};

}  // namespace game
