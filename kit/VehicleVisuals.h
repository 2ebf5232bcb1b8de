#pragma once
// How a driven bus looks alive: its wheels roll with its speed and the front pair turns with
// the steering, its tail lamps light up under braking, and its body leans out of a turn and
// dips under the brakes. Only the look moves: the body and the wheels are plain children
// without colliders, so nothing here reaches the simulation.
//
// On a bus without a VehicleController (the garage's parked models) it leaves them be.
#include <vector>

#include "engine/Component.h"
#include "engine/Looks.h"
#include "engine/RegistryFwd.h"

namespace kit {

class VehicleVisuals : public engine::Component {
 public:
  std::vector<engine::TransformRef> frontWheels;  // turn with the steering
  std::vector<engine::TransformRef> rearWheels;
  float wheelRadius = 0.5f;
  engine::TransformRef body;           // leans and dips
  float rollPerAcceleration = 0.5f;    // degrees per m/s² sideways
  float pitchPerAcceleration = 0.35f;  // degrees per m/s² of braking
  float maxLean = 3.5f;                // degrees, both ways
  engine::Ref<engine::MeshRenderer> lamps;
  int lampMaterial = 4;
  // Braking swaps the lamps' authored material for this bright one.
  engine::Color brakeColor{1, 0.12f, 0.08f, 1};
  float brakeEmission = 0.9f;

  void Update() override;
  bool braking() const { return braking_; }
  float spin() const { return spin_; }  // radians
  static void describe(engine::Kind<VehicleVisuals>& k);

 private:
  float spin_ = 0;
  float roll_ = 0, pitch_ = 0;  // degrees, eased
  float lastSpeed_ = 0;
  bool braking_ = false;
  bool tailKept_ = false;
  engine::Material tail_;
};

}  // namespace kit
