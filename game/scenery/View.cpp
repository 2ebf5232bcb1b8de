#include "game/scenery/View.h"

#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/World.h"

namespace game {

namespace {
// Faces `target`, or warns once (through `warned`) when there is none.
void face(engine::Component& self, const engine::TransformRef& target, bool& warned, const char* what) {
  if (!target) {
    if (!warned)
      engine::Log::Warning(self.kindName() + " on " + self.gameObject().path() + ": no " + what + " to face");
    warned = true;
    return;
  }
  // The position is read anew each time, so a moving target is followed.
  self.transform().lookAt(target->position());
}
}  // namespace

void View::Update() { face(*this, Target, warned_, "Target"); }

void View::describe(engine::Kind<View>& k) { k.field("Target", &View::Target); }

void lookAt::Start() {
  // The search happens once; if it finds nothing, `player` is left as it was.
  if (engine::SceneObject* p = FindWithTag("Player")) player = &p->transform();
}

void lookAt::Update() { face(*this, player, warned_, "object tagged \"Player\""); }

void lookAt::describe(engine::Kind<lookAt>& k) { k.state("player", &lookAt::player); }

}  // namespace game
