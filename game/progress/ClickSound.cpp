/*
 * Gives menu and dialog buttons their click sound and withdraws the native ad on mobile platforms.
 * The sound object and its AudioSource are looked up before the mute setting is read, so a scene
 * must have them even when sound is off.
 */
#include "game/progress/ClickSound.h"

#include "engine/Audio.h"
#include "engine/SettingsStore.h"
#include "engine/World.h"
#include "game/ads/AdRequests.h"
#include "game/progress/StoredChoices.h"

namespace game {

void playClickSound(const engine::Component& from) {
  engine::SceneObject& obj = engine::need(from.Find("buttonclick"), "the object named \"buttonclick\"");
  auto& source = engine::need(obj.GetComponent<engine::AudioSource>(), "an AudioSource on \"buttonclick\"");
  if (stored::soundOff(from.store())) return;
  source.Play();
}

void hideNativeAdOnMobile(const engine::Component& from) {
  if (!from.world().platform().isMobile()) return;
  ads::hideNativeAd();
}

}  // namespace game
