#include "sdk/SdkKinds.h"

namespace sdk {
void registerSdkKinds() {}
}  // namespace sdk
