#pragma once
// Why a fail zone loses the level, and the warning before a closed road.
//
// FailReason   on a fail zone (tag "stuntfail"): the words the level-failed dialog
//              gives for driving into it ("Wrong way", "In the water").
// WarningZone  a stretch of road on which the HUD warns the player while the bus can still
//              turn back: while the object tagged "Player" stands inside `size` (x, z
//              metres, centred on the zone and turned with it) and heads into it (its way
//              of travel, or its nose when standing, within `cone` degrees of the zone's
//              forward; 45: more into it than along a cross street) the text object
//              `text` shows `message`. A bus in the corner of a junction facing down the
//              right road is not warned for the closed one beside it.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace game {

class FailReason : public engine::Component {
 public:
  std::string reason;
  static void describe(engine::Kind<FailReason>& k);
};

class WarningZone : public engine::Component {
 public:
  std::string message = "Wrong way \xE2\x80\x94 turn back";
  engine::Vec2 size{12, 24};
  float cone = 45;
  float turningRate = 12;  // degrees a second: a bus swinging away faster than this is not warned
  std::string text = "Canvas/HUD/WrongWayWarning";

  void Update() override;
  void OnDisable() override;
  // Whether a world point lies in the zone (on the ground plan; height does not count).
  bool contains(const engine::Vec3& p) const;
  // Whether a way of travel (world direction) heads into the zone.
  bool headsIn(const engine::Vec3& way) const;
  // Whether a bus going that way and turning at yawRate (radians a second about the up axis)
  // is swinging out of the zone's way in.
  bool turnsOut(const engine::Vec3& way, float yawRate) const;
  static void describe(engine::Kind<WarningZone>& k);

 private:
  void show(bool on);
  bool showing_ = false;
};

}  // namespace game
