#include "engine/EngineKinds.h"

#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Registry.h"
#include "engine/UI.h"
#include "engine/world/PathFollower.h"

namespace engine {

void registerEngineKinds() {
  Registry& r = Registry::instance();
  r.add<RectTransform>("RectTransform");
  r.add<Canvas>("Canvas");
  r.add<Image>("Image");
  r.add<RawImage>("RawImage");
  r.add<Text>("Text");
  r.add<Button>("Button");
  r.add<EventTrigger>("EventTrigger");
  r.add<AudioSource>("AudioSource");
  r.add<Animator>("Animator");
  r.add<Animation>("Animation");
  r.add<PathFollower>("PathFollower");
}

}  // namespace engine
