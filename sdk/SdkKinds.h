#pragma once

namespace sdk {
// Component kinds of the ad SDK stand-ins.
void registerSdkKinds();
}  // namespace sdk
