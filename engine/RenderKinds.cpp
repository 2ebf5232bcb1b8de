/*
 * Adds the drawing, road and guide component types to the shared Registry, each under the name
 * that "kind" gives in scene JSON; SceneLoader rejects unregistered kinds, so this must run before
 * such scenes load.
 */
#include "engine/RenderKinds.h"

#include "engine/Guide.h"
#include "engine/Registry.h"
#include "engine/Render.h"
#include "engine/RoadNetwork.h"
#include "engine/StaticMesh.h"
#include "engine/Wayfinding.h"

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
