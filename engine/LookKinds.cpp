#include "engine/LookKinds.h"

#include "engine/Looks.h"
#include "engine/Registry.h"
#include "engine/StaticMesh.h"
#include "engine/world/Guide.h"
#include "engine/world/RoadNetwork.h"
#include "engine/world/Wayfinding.h"

namespace engine {

void registerRenderKinds() {
  Registry& r = Registry::instance();
  r.add<Camera>("Camera");
  r.add<MeshRenderer>("MeshRenderer");
  r.add<Light>("Light");
  r.add<LensFlare>("LensFlare");
  r.add<Sky>("Sky");
  r.add<GuideTarget>("GuideTarget");
  r.add<StaticMesh>("StaticMesh");
  r.add<RoadNetwork>("RoadNetwork");
  r.add<Minimap>("Minimap");
  r.add<GuideArrow>("GuideArrow");
}

}  // namespace engine
