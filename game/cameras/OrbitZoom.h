#pragma once
// Zooms the orbit camera with the mouse wheel (or a pinch, which the front end reports on
// the same axis) while the orbit surface is not held: the vehicle camera itself only reads
// the wheel during a drag, and a player at a desk turns the wheel without pressing first.
// Sits beside the VehicleCameraController on the main camera.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class OrbitZoom : public engine::Component {
 public:
  void Update() override;
  static void describe(engine::Kind<OrbitZoom>& k);
};

}  // namespace game
