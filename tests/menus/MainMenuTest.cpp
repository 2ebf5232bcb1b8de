#include "engine/Animation.h"
#include "engine/Platform.h"
#include "engine/UI.h"
#include "game/menus/MainMenuScriptNew.h"
#include "game/progress/SoundManager.h"
#include "tests/menus/MenuFixture.h"

namespace {

class MainMenu : public MenuFixture {
 protected:
  // False means the mark is hidden or its path does not exist, since a path that is not found
  // counts as inactive.
  bool offMark(const char* toggle) {
    return active(std::string("Canvas/MainMenuButtons/SettingBar/") + toggle + "/OffMark");
  }
  // Asks the audio source itself, not the store, so a switch that only saved its value would not
  // pass.
  bool musicPlaying() { return game::SoundManager::Instance()->smAdioSource->isPlaying(); }
};

TEST_F(MainMenu, SwitchMarksShowTheStoredChoiceAndMusicFollowsAtOnce) {
  struct Case {
    int sound, music;  // -1: never stored
  } cases[] = {
      {-1, -1},                          // a fresh install: both on
      {1, 0},   {0, 1}, {1, 1}, {2, 7},  // a stray value is on, and its switch turns it off
  };
  for (const Case& c : cases) {
    store().DeleteAll();
    if (c.sound >= 0) store().SetInt("Sound", c.sound);
    if (c.music >= 0) store().SetInt("Music", c.music);
    load("MainMenu");
    EXPECT_EQ(offMark("SoundToggle"), c.sound == 1) << c.sound;
    EXPECT_EQ(offMark("MusicToggle"), c.music == 1) << c.music;
    EXPECT_EQ(musicPlaying(), c.music != 1);

    // Pressing the label of a switch is pressing the switch.
    press("Canvas/MainMenuButtons/SettingBar/MusicToggle");
    EXPECT_EQ(store().GetInt("Music"), c.music == 1 ? 0 : 1);
    EXPECT_EQ(offMark("MusicToggle"), c.music != 1);
    EXPECT_EQ(musicPlaying(), c.music == 1) << "the music must follow the switch at once";
    if (offMark("MusicToggle"))
      press("Canvas/MainMenuButtons/SettingBar/MusicToggle/OffMark");
    else
      press("Canvas/MainMenuButtons/SettingBar/MusicToggle");
    EXPECT_EQ(store().GetInt("Music"), c.music == 1 ? 1 : 0);
    EXPECT_EQ(musicPlaying(), c.music != 1);

    press("Canvas/MainMenuButtons/SettingBar/SoundToggle");
    EXPECT_EQ(store().GetInt("Sound"), c.sound == 1 ? 0 : 1);
    EXPECT_EQ(offMark("SoundToggle"), c.sound != 1);
    EXPECT_EQ(offMark("MusicToggle"), store().GetInt("Music") == 1) << "only the pressed switch changes";
  }
}

TEST_F(MainMenu, ClickSoundsFollowTheSoundSwitch) {
  load("MainMenu");
  // Drops whatever loading started; from here the counts add up until the next clear.
  world.audio().started.clear();
  press("Canvas/MainMenuButtons/Quit");  // quit plays its click, then the exit dialog's
  EXPECT_EQ(started("click"), 2u);
  press("Canvas/ExitDialog/Panel/No");
  EXPECT_EQ(started("click"), 3u);
  world.audio().started.clear();
  press("Canvas/MainMenuButtons/SettingBar/SoundToggle");  // the switches themselves are silent
  press("Canvas/MainMenuButtons/RateUs");
  EXPECT_EQ(started("click"), 0u);
  press("Canvas/RateUsDialog/Panel/Later");
  EXPECT_EQ(started("click"), 0u) << "sound is now off";

  // Written straight to the store with the menu still loaded: the next click must heed it without
  // a reload.
  store().SetInt("Sound", 0);
  world.audio().started.clear();
  world.input().keyDown("Escape");  // the back key plays the click of the exit dialog
  // The key has to stay down for a frame, or the menu would have no frame in which to see it.
  frames();
  world.input().keyUp("Escape");
  EXPECT_TRUE(active("Canvas/ExitDialog"));
  EXPECT_EQ(started("click"), 1u);

  world.audio().started.clear();
  game::MainMenuScriptNew::PlayButtonClickSound();
  EXPECT_EQ(started("click"), 1u);
  store().SetInt("Sound", 2);  // only 1 is off
  game::MainMenuScriptNew::PlayButtonClickSound();
  EXPECT_EQ(started("click"), 2u);
  // The total stays at 2 because this call adds nothing.
  store().SetInt("Sound", 1);
  game::MainMenuScriptNew::PlayButtonClickSound();
  EXPECT_EQ(started("click"), 2u);
}

TEST_F(MainMenu, SettingsBarSlidesOpenAndClosed) {
  load("MainMenu");
  auto& bar = *world.findPath("Canvas/MainMenuButtons/SettingBar")->GetComponent<engine::RectTransform>();
  // A copy, because bar refers to the live transform that the animation moves.
  const engine::Vec2 closed = bar.anchoredPosition;
  press("Canvas/MainMenuButtons/Settings");
  frames(30);
  EXPECT_LT(bar.anchoredPosition.x, closed.x - 100) << "the bar slides onto the screen";
  press("Canvas/MainMenuButtons/Settings");
  frames(30);
  EXPECT_FLOAT_EQ(bar.anchoredPosition.x, closed.x);
  EXPECT_EQ(world.findPath("Canvas/MainMenuButtons/SettingBar")->GetComponent<engine::Animation>()->playing,
            "SettingAnimClosed");
}

TEST_F(MainMenu, MoreAppsOpensThePublisherPageOfTheConfiguredStore) {
  engine::Config& cfg = engine::Config::instance();
  // The configuration is a single shared instance, so both values are kept here and put back at
  // the end for later tests.
  const std::string host = cfg.get("storeHost"), publisher = cfg.get("publisher");
  // The space and the ampersand must arrive as %20 and %26; a bare ampersand would end the id
  // parameter early.
  cfg.set("publisher", "Bus & Co Studio");
  load("MainMenu");
  press("Canvas/MainMenuButtons/MoreApps");
  EXPECT_EQ(world.platform().lastLink(), "https://play.google.com/store/apps/developer?id=Bus%20%26%20Co%20Studio");

  // The slash makes this more than a host name. The link expected below is the one from the first
  // press, which shows that no new one was opened.
  cfg.set("storeHost", "play.google.com/evil");
  press("Canvas/MainMenuButtons/MoreApps");
  EXPECT_EQ(world.platform().lastLink(), "https://play.google.com/store/apps/developer?id=Bus%20%26%20Co%20Studio")
      << "a bad store host opens nothing";
  EXPECT_TRUE(logged("is not a plain host name"));
  cfg.set("storeHost", host);
  cfg.set("publisher", publisher);
}

TEST_F(MainMenu, DialogsHideTheMenuAndGiveItBack) {
  load("MainMenu");
  press("Canvas/MainMenuButtons/RateUs");
  EXPECT_TRUE(active("Canvas/RateUsDialog"));
  EXPECT_FALSE(active("Canvas/MainMenuButtons"));
  press("Canvas/RateUsDialog/Panel/Later");
  EXPECT_FALSE(active("Canvas/RateUsDialog"));
  EXPECT_TRUE(active("Canvas/MainMenuButtons"));
  EXPECT_FALSE(store().HasKey("AlreadyRated"));

  // The flag is stored before the link leaves, even when no store app takes it.
  int ratedWhenOpened = -1;
  // Reads the flag at the moment the link is opened; a result of -1 would mean the opener never
  // ran.
  world.platform().opener = [&](const std::string&) { ratedWhenOpened = store().GetInt("AlreadyRated"); };
  press("Canvas/MainMenuButtons/RateUs");
  press("Canvas/RateUsDialog/Panel/Like");
  EXPECT_EQ(ratedWhenOpened, 1);
  EXPECT_EQ(world.platform().lastLink(), "market://details?id=com.busstudio.citybus");
  EXPECT_TRUE(active("Canvas/MainMenuButtons"));
  // The opener holds a reference to a local variable of this test, so it must not outlive it.
  world.platform().opener = nullptr;

  press("Canvas/MainMenuButtons/Quit");
  press("Canvas/ExitDialog/Panel/No");
  EXPECT_FALSE(active("Canvas/ExitDialog"));
  EXPECT_TRUE(active("Canvas/MainMenuButtons"));
  // This press also depends on No having brought the menu back, as the Quit button is inactive
  // while the menu is hidden.
  press("Canvas/MainMenuButtons/Quit");
  press("Canvas/ExitDialog/Panel/Yes");
  EXPECT_TRUE(world.quitRequested());
  EXPECT_EQ(world.failures(), 0u);
}

}  // namespace
