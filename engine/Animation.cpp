#include "engine/Animation.h"

#include <algorithm>

#include "engine/World.h"

namespace engine {

void Animator::Awake() {
  if (state.empty()) state = defaultState;
}

bool Animator::GetBool(const std::string& name) const {
  auto it = bools.find(name);
  return it != bools.end() && it->second;
}

void Animator::Play(const std::string& stateName) { state = stateName; }

void Animator::describe(Kind<Animator>& k) {
  k.field("speed", &Animator::speed)
      .field("defaultState", &Animator::defaultState)
      .state("state", &Animator::state)
      .op("Play", &Animator::Play);
}

void Animation::Awake() {
  if (playAutomatically && !clip.empty()) PlayDefault();
}

bool Animation::Play(const std::string& name) {
  if (std::find(clips.begin(), clips.end(), name) == clips.end() && name != clip) {
    Log::Warning("animation on " + gameObject().path() + " has no clip \"" + name + "\"");
    return false;
  }
  playing = name;
  startedAt = world().time().time;
  return true;
}

void Animation::PlayDefault() {
  if (!clip.empty()) Play(clip);
}

void Animation::describe(Kind<Animation>& k) {
  k.field("clips", &Animation::clips)
      .field("clip", &Animation::clip)
      .field("playAutomatically", &Animation::playAutomatically)
      .state("playing", &Animation::playing)
      .op("Play", &Animation::PlayDefault);
}

}  // namespace engine
