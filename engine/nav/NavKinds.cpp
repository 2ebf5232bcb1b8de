/*
 * Registers the navigation components under their names; SceneObject::AddComponent<T> throws for a
 * kind the Registry does not know.
 */
#include "engine/nav/NavKinds.h"

#include "engine/Registry.h"
#include "engine/nav/NavMeshAgent.h"

namespace engine {

void registerNavKinds() {
  Registry& r = Registry::instance();
  r.add<NavMeshAgent>("NavMeshAgent");
  r.add<NavMeshObstacle>("NavMeshObstacle");
  r.add<NavWalkable>("NavWalkable");
}

}  // namespace engine
