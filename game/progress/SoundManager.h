#pragma once
// The persistent music switcher: gameplay music quietly in "GamePlay", menu music elsewhere.
#include <string>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace game {

class SoundManager : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> smAdioSource;
  engine::Ref<engine::AudioSource> GameFailCompAdioSource;
  std::string _mainMenuSound;
  std::string _gameplaySound;
  std::string GameFail;
  std::string GameComplete;
  // The surviving instance; a Ref so that a torn-down world leaves no dangling slot.
  static engine::Ref<SoundManager> _instance;
  static SoundManager* Instance() { return _instance.get(); }

  void Awake() override;
  void OnDestroy() override;
  void OnSceneLoaded(const std::string& scene) override;
  void PlayGPSound();
  void mainMenuScene();
  void GameFailClip();
  void GameCompleteClip();
  static void describe(engine::Kind<SoundManager>& k);

 private:
  void playMusic(const std::string& clip);
};

// Keeps the menu music object alive through the menus and drops it in "GamePlay".
class MenuMusicKeeper : public engine::Component {
 public:
  static engine::Ref<MenuMusicKeeper> instance;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void describe(engine::Kind<MenuMusicKeeper>& k);
};

}  // namespace game
