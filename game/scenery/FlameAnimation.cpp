#include "game/scenery/FlameAnimation.h"

#include "engine/Registry.h"

namespace game {

using engine::WaitForSeconds;

void FlameAnimation::Start() {
  time = 0.03f;
  StartCoroutine(Flaming());
}

engine::Routine FlameAnimation::Flaming() {
  // One pass is a cycle; the routine runs it again as the next cycle, for as long as the
  // object lives.
  for (;;) {
    co_await WaitForSeconds{time};
    Flame->setEnabled(true);
    Flame->sprite = flame1;
    co_await WaitForSeconds{time};
    Flame->sprite = flame2;
    co_await WaitForSeconds{time};
    Flame->sprite = flame3;
    co_await WaitForSeconds{time};
    Flame->sprite = flame4;
    co_await WaitForSeconds{time};
    Flame->setEnabled(false);
  }
}

void FlameAnimation::describe(engine::Kind<FlameAnimation>& k) {
  using F = FlameAnimation;
  k.field("flame1", &F::flame1)
      .field("flame2", &F::flame2)
      .field("flame3", &F::flame3)
      .field("flame4", &F::flame4)
      .field("Flame", &F::Flame)
      .field("time", &F::time);
}

}  // namespace game
