#pragma once
// The main menu: play, the settings bar with the sound and music switches, the rate-us and
// exit dialogs, and the store links.
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class MainMenuScriptNew : public engine::Component {
 public:
  engine::ObjectRef MainMenuButtons;
  engine::ObjectRef RateUsDialog;
  engine::ObjectRef ExitDialog;
  engine::ObjectRef settingbar;
  // The two switches, so that their off marks show the stored choice on entering the menu.
  engine::ObjectRef soundToggle;
  engine::ObjectRef musicToggle;

  void Start() override;
  void Update() override;
  void PlayButtonClicked();
  void SettingButtonClicked();
  void SoundButtonClick();
  void MusicButtonClick();
  void ShowRateDialog();
  void LikeButtonClicked();
  void LaterButtonClicked();
  void QuitButtonClicked();
  void ShowExitDialog();
  void YesButtonClicked();
  void NoButtonClicked();
  void MoreAppsButtonClicked();
  // Kept for callers outside the menu; plays the click only while "Sound" is 0.
  static void PlayButtonClickSound();
  static void describe(engine::Kind<MainMenuScriptNew>& k);

 private:
  // Flips a 0/1 switch of the store and shows the pressed control's off mark; the new value.
  int flipSwitch(const char* key);
  bool settingBar = false;
};

}  // namespace game
