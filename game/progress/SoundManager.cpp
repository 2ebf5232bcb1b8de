#include "game/progress/SoundManager.h"

#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "game/progress/StoredChoices.h"

namespace game {

engine::Ref<SoundManager> SoundManager::_instance;
engine::Ref<MenuMusicKeeper> MenuMusicKeeper::instance;

namespace {
// The main menu's music switch.
bool musicOff(const engine::Component& c) { return stored::musicOff(c.store()); }
}  // namespace

void SoundManager::Awake() {
  if (_instance && _instance.get() != this) {
    Destroy(gameObject());
    return;
  }
  DontDestroyOnLoad(gameObject());
  _instance = this;
}

void SoundManager::OnDestroy() {
  // A surplus copy also passes through here and must not clear the survivor's slot.
  if (_instance.get() == this) _instance.reset();
}

void SoundManager::OnSceneLoaded(const std::string& scene) {
  // A surplus switcher waits for its destruction at the end of the frame; it must not
  // restart the music meanwhile.
  if (_instance.get() != this) return;
  if (scene == "GamePlay") {
    PlayGPSound();
    smAdioSource->setVolume(0.2f);
  } else {
    mainMenuScene();
    smAdioSource->setVolume(1.0f);
  }
}

// The old clip is stopped even with music switched off; the switch only decides whether the new
// one starts.
void SoundManager::playMusic(const std::string& clip) {
  engine::AudioSource& music = *smAdioSource;
  music.clip = clip;
  music.Stop();
  if (!musicOff(*this)) music.Play();
}

void SoundManager::PlayGPSound() { playMusic(_gameplaySound); }
void SoundManager::mainMenuScene() { playMusic(_mainMenuSound); }
// A second source plays the result sounds, so the music clip is not replaced.
void SoundManager::GameFailClip() { GameFailCompAdioSource->PlayOneShot(GameFail); }
void SoundManager::GameCompleteClip() { GameFailCompAdioSource->PlayOneShot(GameComplete); }

void SoundManager::describe(engine::Kind<SoundManager>& k) {
  using S = SoundManager;
  k.field("smAdioSource", &S::smAdioSource)
      .field("GameFailCompAdioSource", &S::GameFailCompAdioSource)
      .field("_mainMenuSound", &S::_mainMenuSound)
      .field("_gameplaySound", &S::_gameplaySound)
      .field("GameFail", &S::GameFail)
      .field("GameComplete", &S::GameComplete)
      .op("PlayGPSound", &S::PlayGPSound)
      .op("mainMenuScene", &S::mainMenuScene)
      .op("GameFailClip", &S::GameFailClip)
      .op("GameCompleteClip", &S::GameCompleteClip);
}

void MenuMusicKeeper::Awake() {
  if (!instance) {
    instance = this;
    DontDestroyOnLoad(gameObject());
  } else {
    Destroy(gameObject());
    engine::Log::Info("menu music already playing; this keeper goes");
    return;
  }
  // The true argument takes in inactive children as well.
  if (musicOff(*this))
    for (auto* src : gameObject().GetComponentsInChildren<engine::AudioSource>(true)) src->Stop();
}

void MenuMusicKeeper::Start() { engine::Log::Info("menu music in scene " + world().sceneName()); }

void MenuMusicKeeper::Update() {
  // Going away frees the slot, so the keeper of the next menu can take it instead of destroying
  // itself.
  if (world().sceneName() == "GamePlay") Destroy(gameObject());
}

void MenuMusicKeeper::OnDestroy() {
  if (instance.get() == this) instance.reset();
}

void MenuMusicKeeper::describe(engine::Kind<MenuMusicKeeper>&) {}

}  // namespace game
