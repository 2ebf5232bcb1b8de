#pragma once
// State-machine animators (bool parameters, speed, play a state) and legacy clip
// animation (clips by name). They keep the state a renderer or a test reads.
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/RegistryFwd.h"

namespace engine {

// A state can move its UI object: playing it slides the object's RectTransform to
// `anchoredPosition` over `duration` real seconds (menus slide while the game is frozen).
// A state that `show`s brings a hidden panel in: it activates the object and slides from
// `from`; one that `hide`s deactivates the object when its slide is over.
struct AnimatorState {
  std::string name;
  Vec2 anchoredPosition{0, 0};
  float duration = 0.3f;
  bool show = false;
  Vec2 from{0, 0};
  bool hide = false;
  static void describe(Fields<AnimatorState>& f);
};

class Animator : public Component {
 public:
  float speed = 1;
  std::vector<AnimatorState> states;
  std::string defaultState;
  std::string state;
  std::map<std::string, bool> bools;

  void Awake() override;
  void SetBool(const std::string& name, bool value) { bools[name] = value; }
  bool GetBool(const std::string& name) const;
  void Play(const std::string& stateName);
  void Update() override;
  static void describe(Kind<Animator>& k);

 private:
  Vec2 from_{0, 0};
  float elapsed_ = 0;
  const AnimatorState* moving_ = nullptr;
};

// A legacy clip can slide its UI object: playing it moves the object's RectTransform to
// `anchoredPosition` over `duration` seconds of game time, as an authored clip would.
struct AnimationSlide {
  std::string clip;
  Vec2 anchoredPosition{0, 0};
  float duration = 0.3f;
  static void describe(Fields<AnimationSlide>& f);
};

class Animation : public Component {
 public:
  std::vector<std::string> clips;
  std::vector<AnimationSlide> slides;
  std::string clip;  // the default clip
  bool playAutomatically = true;
  std::string playing;   // the clip last started
  double startedAt = 0;  // scaled time it started

  void Awake() override;
  // false (with a warning) when the clip is not one of `clips`.
  bool Play(const std::string& name);
  void PlayDefault();
  void Stop() {
    playing.clear();
    sliding_ = -1;
  }
  bool isPlaying() const { return !playing.empty(); }
  void Update() override;
  static void describe(Kind<Animation>& k);

 private:
  int sliding_ = -1;  // index into slides: the list may be replaced while a clip plays
  Vec2 slideFrom_{0, 0};
  float slideElapsed_ = 0;
};

}  // namespace engine
