#pragma once
// Timed screens: the splash bars, a delayed scene change, and the revive countdown ring.
#include <string>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"
#include "engine/UI.h"

namespace game {

class SplashLoading : public engine::Component {
 public:
  // The panel whose children 1 and 2 must each carry a bar image.
  engine::ObjectRef loading;
  void Start() override;
  void NextAButtonActive();
  static void describe(engine::Kind<SplashLoading>& k);

 private:
  engine::Routine LoadYourAsyncScene();
};

class FadeInOut : public engine::Component {
 public:
  void LoadNextLevel(const std::string& name);
  static void describe(engine::Kind<FadeInOut>& k);

 private:
  engine::Routine changeAfterASecond(std::string name);
};

class ReviveLoading : public engine::Component {
 public:
  // OnEnable uses both references at once, so they must be set before the object is activated.
  engine::Ref<engine::Image> FrontImg;
  engine::Ref<engine::Text> CountDownText;
  void OnEnable() override;
  void StartCountdownOp(float countdownValue);
  static void describe(engine::Kind<ReviveLoading>& k);

 private:
  engine::Routine LoadYourAsyncScene(float countdownValue);
  engine::Routine StartCountdown(float countdownValue);
  float currFillamount = 0;
  float currCountdownValue = 0;
};

}  // namespace game
