#pragma once
#include "engine/Component.h"

namespace game {

// Every menu and dialog button first plays the "buttonclick" object's sound, looked up at
// each press. A player who switched sounds off ("Sound" = 1) hears nothing.
void playClickSound(const engine::Component& from);

// On phones a dialog button withdraws the native ad shown with the dialog.
void hideNativeAdOnMobile(const engine::Component& from);

}  // namespace game
