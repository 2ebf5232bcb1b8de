#include "game/menus/MainMenuAnimationScript.h"

#include "engine/Registry.h"
#include "engine/World.h"

namespace game {

void MainMenuAnimationScript::Start() {
  world().time().timeScale = 1;
  currentImg = 1;
  // The first picture comes without delay. The method is named by a string, so a rename has to be
  // made here and in describe too.
  InvokeRepeating("playAnimation", 0, 6);
}

void MainMenuAnimationScript::playAnimation() {
  HideAll();
  engine::ObjectRef* pictures[] = {&img1, &img2, &img3, &img4};
  if (currentImg < 1 || currentImg > 4) {
    engine::Log::Warning("picture " + std::to_string(currentImg) + " does not exist; the cycle starts again at 1");
    currentImg = 1;
  }
  (*pictures[currentImg - 1])->SetActive(true);
  // Holds the picture to show next, not the one on show: after 4 it returns to 1.
  currentImg = currentImg == 4 ? 1 : currentImg + 1;
}

void MainMenuAnimationScript::HideAll() {
  img1->SetActive(false);
  img2->SetActive(false);
  img3->SetActive(false);
  img4->SetActive(false);
}

void MainMenuAnimationScript::describe(engine::Kind<MainMenuAnimationScript>& k) {
  using M = MainMenuAnimationScript;
  k.field("img1", &M::img1)
      .field("img2", &M::img2)
      .field("img3", &M::img3)
      .field("img4", &M::img4)
      .state("currentImg", &M::currentImg)
      .op("playAnimation", &M::playAnimation)
      .op("HideAll", &M::HideAll);
}

}  // namespace game
