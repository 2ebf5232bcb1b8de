#include "game/scenery/StopAnimation.h"

#include "engine/Animation.h"
#include "engine/Registry.h"

namespace game {

using engine::need;

// The string matches the op name in describe, so rename the two together.
void StopAnimation::Start() { Invoke("StartAnimation", animtimestart); }

void StopAnimation::StartAnimation() {
  need(gameObject().GetComponent<engine::Animation>(), "an Animation on " + gameObject().path()).PlayDefault();
}

void StopAnimation::describe(engine::Kind<StopAnimation>& k) {
  k.field("animtimestart", &StopAnimation::animtimestart).op("StartAnimation", &StopAnimation::StartAnimation);
}

void testanimator::Start() {
  need(gameObject().GetComponent<engine::Animator>(), "an Animator on " + gameObject().path()).speed = 0.15f;
}

void testanimator::describe(engine::Kind<testanimator>&) {}

}  // namespace game
