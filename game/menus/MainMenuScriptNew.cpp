#include "game/menus/MainMenuScriptNew.h"

#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "game/ads/AdRequests.h"
#include "game/menus/MenuSupport.h"
#include "game/progress/ClickSound.h"
#include "game/progress/GameConstant.h"
#include "game/progress/SoundManager.h"
#include "game/progress/StoredChoices.h"

namespace game {

using engine::Log;

namespace {
// The mark has to be the switch's first child. A switch without children is logged and left alone,
// so a scene lacking the mark still works.
void showOffMark(engine::SceneObject& toggle, bool off) {
  if (toggle.transform().childCount() == 0) {
    Log::Warning(toggle.path() + " has no off mark (child 0)");
    return;
  }
  toggle.transform().child(0).gameObject().SetActive(off);
}
}  // namespace

void MainMenuScriptNew::Start() {
  world().time().timeScale = 1;
  // Sets the starting view in code, so it does not depend on which objects the scene was saved
  // with as active.
  RateUsDialog->SetActive(false);
  ExitDialog->SetActive(false);
  MainMenuButtons->SetActive(true);
  // A player who switched sound or music off must not see the switch claim it is on.
  if (soundToggle) showOffMark(*soundToggle, stored::soundOff(store()));
  // Both switches are optional; a scene that does not assign them simply gets no marks at the
  // start.
  if (musicToggle) showOffMark(*musicToggle, stored::musicOff(store()));
}

void MainMenuScriptNew::Update() {
  // GetKeyDown reports the press itself, so holding the key does not request an ad and reopen the
  // dialog every frame.
  if (input().GetKeyDown("Escape")) ShowExitDialog();
}

void MainMenuScriptNew::ShowExitDialog() {
  playClickSound(*this);
  Log::Info("exit dialog: interstitial requested");
  ads::requestInterstitial();
  MainMenuButtons->SetActive(false);
  ExitDialog->SetActive(true);
}

void MainMenuScriptNew::QuitButtonClicked() {
  playClickSound(*this);
  ShowExitDialog();
}

void MainMenuScriptNew::YesButtonClicked() {
  playClickSound(*this);
  world().platform().Quit();
}

void MainMenuScriptNew::NoButtonClicked() {
  playClickSound(*this);
  MainMenuButtons->SetActive(true);
}

void MainMenuScriptNew::SettingButtonClicked() {
  playClickSound(*this);
  auto& anim = engine::need(settingbar->GetComponent<engine::Animation>(), "an Animation on " + settingbar->path());
  // settingBar, the flag, records whether the bar is open, while settingbar is the object being
  // animated. The flag starts as false, so the bar is expected to be closed when the scene opens.
  if (settingBar) {
    anim.Play("SettingAnimClosed");
    settingBar = false;
  } else {
    anim.Play("SettingsAnim");
    settingBar = true;
  }
}

// Shared by both switches: a stored 0 becomes 1 (off), 1 becomes 0 (on), and a stray 7 becomes 1.
int MainMenuScriptNew::flipSwitch(const char* key) {
  // 1 is off and anything else on, as the sounds themselves read it: a stray value flips to off.
  const int value = store().GetInt(key) == 1 ? 0 : 1;
  store().SetInt(key, value);
  // The value is already stored at this point, so a call without a pressed control loses only the
  // mark, not the change.
  if (engine::SceneObject* control = menus::pressedControl(world()))
    showOffMark(*control, value == 1);
  else
    Log::Warning(std::string(key) + " switched without a pressed control; no off mark to show");
  return value;
}

// Only the stored value changes here; PlayButtonClickSound, for one, reads it again at each click.
void MainMenuScriptNew::SoundButtonClick() {
  const int value = flipSwitch("Sound");
  Log::Info(value == 1 ? "sound off" : "sound on");
}

void MainMenuScriptNew::MusicButtonClick() {
  const int value = flipSwitch("Music");
  Log::Info(value == 1 ? "music off" : "music on");
  // The switch is heard at once, not only from the next scene on.
  if (SoundManager* music = SoundManager::Instance()) {
    if (value == 1)
      music->smAdioSource->Stop();
    else
      music->mainMenuScene();
  }
}

// Swaps the menu buttons for the dialog; LikeButtonClicked and LaterButtonClicked both swap them
// back.
void MainMenuScriptNew::ShowRateDialog() {
  RateUsDialog->SetActive(true);
  MainMenuButtons->SetActive(false);
}

void MainMenuScriptNew::LikeButtonClicked() {
  // Stored before the link opens: the player has rated even if no store app takes the link.
  store().SetInt("AlreadyRated", 1);
  playClickSound(*this);
  RateUsDialog->SetActive(false);
  MainMenuButtons->SetActive(true);
  world().platform().OpenURL(GameConstant::rateUsLink);
}

// Leaves "AlreadyRated" untouched, unlike LikeButtonClicked.
void MainMenuScriptNew::LaterButtonClicked() {
  playClickSound(*this);
  RateUsDialog->SetActive(false);
  MainMenuButtons->SetActive(true);
}

void MainMenuScriptNew::MoreAppsButtonClicked() {
  playClickSound(*this);
  engine::Platform& platform = world().platform();
  // The store host comes from the configuration, with play.google.com as the fallback, and is
  // combined with the platform's publisher name.
  const std::string link =
      menus::moreAppsLink(engine::Config::instance().get("storeHost", "play.google.com"), platform.publisherName());
  // An empty link means there is no page to open, so the press ends with the click sound.
  if (!link.empty()) platform.OpenURL(link);
}

void MainMenuScriptNew::PlayButtonClicked() {
  playClickSound(*this);
  world().LoadScene("ModeSelection");
}

// Static, so it has no component to reach the world through and takes the current one. The sound
// setting is tested first: with sound off, the "buttonclick" object need not exist.
void MainMenuScriptNew::PlayButtonClickSound() {
  engine::World& w = engine::World::current();
  if (stored::soundOff(w.store())) return;
  engine::SceneObject& obj = engine::need(w.find("buttonclick"), "the object named \"buttonclick\"");
  engine::need(obj.GetComponent<engine::AudioSource>(), "an AudioSource on \"buttonclick\"").Play();
}

void MainMenuScriptNew::describe(engine::Kind<MainMenuScriptNew>& k) {
  using M = MainMenuScriptNew;
  // PlayButtonClickSound is left out of the list: it is static and called directly from code.
  k.field("MainMenuButtons", &M::MainMenuButtons)
      .field("RateUsDialog", &M::RateUsDialog)
      .field("ExitDialog", &M::ExitDialog)
      .field("settingbar", &M::settingbar)
      .field("soundToggle", &M::soundToggle)
      .field("musicToggle", &M::musicToggle)
      .state("settingBar", &M::settingBar)
      .op("PlayButtonClicked", &M::PlayButtonClicked)
      .op("SettingButtonClicked", &M::SettingButtonClicked)
      .op("SoundButtonClick", &M::SoundButtonClick)
      .op("MusicButtonClick", &M::MusicButtonClick)
      .op("ShowRateDialog", &M::ShowRateDialog)
      .op("LikeButtonClicked", &M::LikeButtonClicked)
      .op("LaterButtonClicked", &M::LaterButtonClicked)
      .op("QuitButtonClicked", &M::QuitButtonClicked)
      .op("ShowExitDialog", &M::ShowExitDialog)
      .op("YesButtonClicked", &M::YesButtonClicked)
      .op("NoButtonClicked", &M::NoButtonClicked)
      .op("MoreAppsButtonClicked", &M::MoreAppsButtonClicked);
}

}  // namespace game
