#include <algorithm>

#include "engine/Audio.h"
#include "engine/SettingsStore.h"
#include "game/progress/SoundManager.h"
#include "tests/game/GamePlayFixture.h"

namespace {

using game::SoundManager;

class AudioManagers : public GamePlayFixture {
 protected:
  std::size_t started(const std::string& clip) {
    const auto& s = world.audio().started;
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), clip));
  }
};

TEST_F(AudioManagers, MusicFollowsTheSceneAndTheFirstSwitcherWins) {
  load("MainMenu");
  SoundManager* first = SoundManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->smAdioSource->clip, "menumusic");
  EXPECT_FLOAT_EQ(first->smAdioSource->volume, 1.0f);
  EXPECT_TRUE(first->smAdioSource->isPlaying());

  load("GamePlay");  // holds a second switcher, which must step aside
  world.frame(1.0 / 60);
  EXPECT_EQ(SoundManager::Instance(), first);
  EXPECT_EQ(world.countNamed("SoundManager"), 1u);
  EXPECT_EQ(first->smAdioSource->clip, "gameplaymusic");
  EXPECT_FLOAT_EQ(first->smAdioSource->volume, 0.2f);
  // The menu music keeper of the scene is gone after its first frame.
  EXPECT_EQ(world.countNamed("MenuMusic"), 0u);

  load("MainMenu");
  EXPECT_EQ(first->smAdioSource->clip, "menumusic");
  EXPECT_FLOAT_EQ(first->smAdioSource->volume, 1.0f);
}

TEST_F(AudioManagers, PlayersSwitchesForMusicAndSoundAreHonoured) {
  struct Case {
    int music, sound;
    bool musicPlays, clickPlays;
  } cases[] = {
      {0, 0, true, true},   // a fresh install hears everything
      {1, 0, false, true},  // music off keeps the button clicks
      {0, 1, true, false},  // sound off keeps the music
      {1, 1, false, false},
  };
  for (const auto& c : cases) {
    world.store().SetInt("Music", c.music);
    world.store().SetInt("Sound", c.sound);
    world.audio().started.clear();
    load("MainMenu");
    EXPECT_EQ(started("menumusic") > 0, c.musicPlays) << c.music << c.sound;
    EXPECT_EQ(SoundManager::Instance()->smAdioSource->isPlaying(), c.musicPlays);
    world.store().SetInt("SelectedMode", 1);
    load("GamePlay");
    world.audio().started.clear();
    world.queuePointer({engine::PointerEvent::Click, world.findPath("Canvas/HUD/ObjectiveDialog/OK"), {0, 0}, {0, 0}});
    world.frame(1.0 / 60);
    EXPECT_FALSE(world.findPath("Canvas/HUD/ObjectiveDialog")->activeSelf());
    EXPECT_EQ(started("click") > 0, c.clickPlays) << c.music << c.sound;
  }
}

}  // namespace
