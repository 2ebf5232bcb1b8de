#include "game/progress/ScreenShotScript.h"

#include <climits>

#include "engine/Input.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"

namespace game {

void ScreenShotScript::Start() { imageName = store().GetInt("ImageName"); }

void ScreenShotScript::Update() {
  if (!input().GetKeyDown("F")) return;
  // At the top of the range the last name is reused rather than wrapping to a negative one.
  if (imageName < INT_MAX) ++imageName;
  store().SetInt("ImageName", imageName);
  engine::Log::Info("screenshot " + std::to_string(imageName));
  world().platform().CaptureScreenshot("Image" + std::to_string(imageName) + ".png", resolutionX);
}

void ScreenShotScript::describe(engine::Kind<ScreenShotScript>& k) {
  k.field("resolutionX", &ScreenShotScript::resolutionX).state("imageName", &ScreenShotScript::imageName);
}

}  // namespace game
