#include "engine/Animation.h"

#include <algorithm>

#include "engine/Registry.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace engine {

// Only the name is set: the default state starts no slide, and a state chosen earlier is kept.
void Animator::Awake() {
  if (state.empty()) state = defaultState;
}

bool Animator::GetBool(const std::string& name) const {
  auto it = bools.find(name);
  return it != bools.end() && it->second;
}

void AnimatorState::describe(Fields<AnimatorState>& f) {
  f.field("name", &AnimatorState::name)
      .field("anchoredPosition", &AnimatorState::anchoredPosition)
      .field("duration", &AnimatorState::duration)
      .field("show", &AnimatorState::show)
      .field("from", &AnimatorState::from)
      .field("hide", &AnimatorState::hide);
}

// The name is recorded even when no entry in `states` matches. Clearing `moving_` ends a running
// slide where it stands, so a hiding slide cut short this way never deactivates its object. If
// several entries share the name, the last one is followed.
void Animator::Play(const std::string& stateName) {
  state = stateName;
  moving_ = nullptr;
  auto* rect = gameObject().GetComponent<RectTransform>();
  for (const auto& s : states)
    if (s.name == stateName && rect != nullptr) {
      if (s.show) {
        // The panel is placed before it is activated, so it does not appear at its old position;
        // `from_` below then picks up this start.
        rect->anchoredPosition = s.from;
        if (!gameObject().activeSelf()) gameObject().SetActive(true);
      }
      // This points into `states`, so that list must not be changed until the slide ends.
      moving_ = &s;
      from_ = rect->anchoredPosition;
      elapsed_ = 0;
    }
}

void Animator::Update() {
  if (moving_ == nullptr) return;
  auto* rect = gameObject().GetComponent<RectTransform>();
  if (rect == nullptr) return;
  elapsed_ += time().unscaledDeltaTime * speed;
  // A zero duration arrives at once and avoids the division. At speed 2 a duration of 0.3 is over
  // after 0.15 real seconds.
  const float t = moving_->duration <= 0 ? 1.0f : math::clamp01(elapsed_ / moving_->duration);
  rect->anchoredPosition = from_ + (moving_->anchoredPosition - from_) * math::smoothStep(0, 1, t);
  if (t < 1) return;
  const bool hide = moving_->hide;
  // Cleared before the object is deactivated, so that a Play made in response to that is not wiped
  // out afterwards.
  moving_ = nullptr;
  if (hide) gameObject().SetActive(false);
}

void Animator::describe(Kind<Animator>& k) {
  k.field("speed", &Animator::speed)
      .field("states", &Animator::states)
      .field("defaultState", &Animator::defaultState)
      .state("state", &Animator::state)
      .op("Play", &Animator::Play);
}

void Animation::Awake() {
  if (playAutomatically && !clip.empty()) PlayDefault();
}

void AnimationSlide::describe(Fields<AnimationSlide>& f) {
  f.field("clip", &AnimationSlide::clip)
      .field("anchoredPosition", &AnimationSlide::anchoredPosition)
      .field("duration", &AnimationSlide::duration);
}

bool Animation::Play(const std::string& name) {
  // The default clip is accepted even when `clips` does not list it. A refused name leaves the
  // current clip and its slide running.
  if (std::find(clips.begin(), clips.end(), name) == clips.end() && name != clip) {
    Log::Warning("animation on " + gameObject().path() + " has no clip \"" + name + "\"");
    return false;
  }
  playing = name;
  startedAt = world().time().time;
  // A clip without a slide still ends the previous clip's slide. Here the first matching slide
  // wins.
  sliding_ = -1;
  if (auto* rect = gameObject().GetComponent<RectTransform>())
    for (std::size_t i = 0; i < slides.size(); ++i)
      if (slides[i].clip == name) {
        sliding_ = static_cast<int>(i);
        slideFrom_ = rect->anchoredPosition;
        slideElapsed_ = 0;
        break;
      }
  return true;
}

void Animation::Update() {
  if (sliding_ < 0) return;
  auto* rect = gameObject().GetComponent<RectTransform>();
  if (rect == nullptr || static_cast<std::size_t>(sliding_) >= slides.size()) {
    sliding_ = -1;
    return;
  }
  const AnimationSlide& s = slides[static_cast<std::size_t>(sliding_)];
  slideElapsed_ += time().deltaTime;
  const float t = s.duration <= 0 ? 1.0f : math::clamp01(slideElapsed_ / s.duration);
  rect->anchoredPosition = slideFrom_ + (s.anchoredPosition - slideFrom_) * math::smoothStep(0, 1, t);
  // Only the slide ends here; `playing` keeps its name, so isPlaying() stays true until Stop().
  if (t >= 1) sliding_ = -1;
}

void Animation::PlayDefault() {
  if (!clip.empty()) Play(clip);
}

void Animation::describe(Kind<Animation>& k) {
  k.field("clips", &Animation::clips)
      .field("slides", &Animation::slides)
      .field("clip", &Animation::clip)
      .field("playAutomatically", &Animation::playAutomatically)
      .state("playing", &Animation::playing)
      .op("Play", &Animation::PlayDefault);
}

}  // namespace engine
