#include "engine/RenderKinds.h"

#include "engine/Guide.h"
#include "engine/Registry.h"
#include "engine/Render.h"

namespace engine {

void registerRenderKinds() {
  Registry& r = Registry::instance();
  r.add<Camera>("Camera");
  r.add<MeshRenderer>("MeshRenderer");
  r.add<Light>("Light");
  r.add<LensFlare>("LensFlare");
  r.add<Sky>("Sky");
  r.add<GuideTarget>("GuideTarget");
}

}  // namespace engine
