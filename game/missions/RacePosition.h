#pragma once
// The bus's place in the race, live on the HUD ("2nd / 4") and in the result dialog when the
// race ends: one more than the number of opponents nearer the finish along the roads (an
// opponent home counts as ahead). A race is won in first place only: the first opponent
// home ends it (CheckCarFinalDestination).
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace game {

class RacePosition : public engine::Component {
 public:
  engine::ObjectRef racers;                        // the group whose children are the opponents
  engine::TransformRef finish;                     // the finish line
  engine::Ref<engine::Text> text;                  // the live place on the HUD
  std::vector<engine::Ref<engine::Text>> results;  // lines of the result dialogs
  float every = 0.25f;                             // seconds between two measurements

  void Update() override;
  static void describe(engine::Kind<RacePosition>& k);

  // "1st", "2nd", "3rd", "4th", ... "11th", "12th", "13th", "21st"
  static std::string ordinal(int n);
  int place() const { return place_; }

 private:
  std::string resultLine() const;
  float toFinish(const engine::Vec3& p) const;
  void measure();

  int place_ = 1;
  int field_ = 1;
  double measuredAt_ = -1;
  bool ended_ = false;
};

}  // namespace game
