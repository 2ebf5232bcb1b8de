#include "game/menus/SplashLoading.h"

#include <cstdio>

#include "engine/Registry.h"
#include "engine/World.h"
#include "game/Lookup.h"
#include "game/progress/GameplayScript.h"

namespace game {

namespace {
engine::Image& barOf(engine::SceneObject& loading, int child) {
  return engine::need(loading.transform().child(child).gameObject().GetComponent<engine::Image>(),
                      "an Image on child " + std::to_string(child) + " of " + loading.path());
}
// A float as the counter shows it: 4 reads "4", 2.5 reads "2.5".
std::string plain(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}
}  // namespace

void SplashLoading::Start() { StartCoroutine(LoadYourAsyncScene()); }

engine::Routine SplashLoading::LoadYourAsyncScene() {
  for (;;) {
    co_await engine::WaitForSeconds{0.01f};
    engine::Image& first = barOf(*loading, 1);
    // The first bar alone decides the end. From 0 it takes about 100 steps of 0.01, roughly one
    // second.
    if (first.fillAmount >= 1) {
      NextAButtonActive();
      co_return;
    }
    first.fillAmount += 0.01f;
    barOf(*loading, 2).fillAmount += 0.01f;
  }
}

void SplashLoading::NextAButtonActive() { world().LoadScene(world().sceneIndex() + 1); }

void SplashLoading::describe(engine::Kind<SplashLoading>& k) {
  k.field("loading", &SplashLoading::loading).op("NextAButtonActive", &SplashLoading::NextAButtonActive);
}

void FadeInOut::LoadNextLevel(const std::string& name) { StartCoroutine(changeAfterASecond(name)); }

// The name is taken by value: the coroutine outlives the call to LoadNextLevel, so a reference
// could dangle by the end of the wait.
engine::Routine FadeInOut::changeAfterASecond(std::string name) {
  co_await engine::WaitForSeconds{1.0f};
  world().LoadScene(name);
}

void FadeInOut::describe(engine::Kind<FadeInOut>& k) { k.op("LoadNextLevel", &FadeInOut::LoadNextLevel); }

void ReviveLoading::OnEnable() {
  // Both displays are reset before the coroutines start, so a second activation does not open with
  // the values of the last one.
  currFillamount = 0;
  currCountdownValue = 5;
  CountDownText->text = "5";
  FrontImg->fillAmount = 0;
  StartCoroutine(LoadYourAsyncScene(0));
  StartCoroutine(StartCountdown(5));
  engine::Log::Info("revive countdown started");
}

engine::Routine ReviveLoading::LoadYourAsyncScene(float countdownValue) {
  currFillamount = countdownValue;
  while (currFillamount <= 1) {
    co_await engine::WaitForSecondsRealtime{0.028f};
    currFillamount += 0.01f;
    FrontImg->fillAmount = currFillamount;
  }
  engine::Log::Info("revive offer ran out");
  gameObject().SetActive(false);
  GameplayScript::isGameComplete = true;
  withInstance<GameplayScript>("GameplayScript", "ShowGameOver()", [](GameplayScript& g) {
    g.FailBecause(fail::kSmashed);
    g.ShowGameOver();
  });
}

engine::Routine ReviveLoading::StartCountdown(float countdownValue) {
  currCountdownValue = countdownValue;
  // From 5 the text goes through 4, 3, 2, 1 and 0, one step per real second.
  while (currCountdownValue > 0) {
    co_await engine::WaitForSecondsRealtime{1.0f};
    currCountdownValue -= 1;
    CountDownText->text = plain(currCountdownValue);
  }
}

void ReviveLoading::StartCountdownOp(float countdownValue) { StartCoroutine(StartCountdown(countdownValue)); }

void ReviveLoading::describe(engine::Kind<ReviveLoading>& k) {
  using R = ReviveLoading;
  k.field("FrontImg", &R::FrontImg)
      .field("CountDownText", &R::CountDownText)
      .state("currFillamount", &R::currFillamount)
      .state("currCountdownValue", &R::currCountdownValue)
      .op("StartCountdown", &R::StartCountdownOp);
}

}  // namespace game
