#pragma once

namespace kit {
// The vehicle kit's component kinds.
void registerKitKinds();
}  // namespace kit
