#pragma once
// The count-down of the time-trial levels, on the UI text that shows it.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace game {

class TimeTrialScript : public engine::Component {
 public:
  std::vector<float> leveltime;
  static float currenttime;
  bool iscurrenttime = false;

  void Start() override;
  void Update() override;
  void showgameover();
  void GetRemainingTime();
  static void describe(engine::Kind<TimeTrialScript>& k);

 private:
  static std::string ToMinuteSeconds(float time);
  bool drivingMayStart();
  engine::Ref<engine::Text> mytext;
  int currentLevel = 0;
  int remainingTime = 0;
  bool started_ = false;  // latched: a later pause or dialog is the time scale's business
};

}  // namespace game
