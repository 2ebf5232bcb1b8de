/*
 * Declares the call that makes the navigation components known to the Registry.
 */
#pragma once

namespace engine {
void registerNavKinds();
}
