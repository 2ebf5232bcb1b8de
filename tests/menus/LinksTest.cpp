#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Links.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "game/menus/MenuSupport.h"

namespace {

TEST(DesktopAddress, OnlyHttpsAndStoreLinksReachTheDesktop) {
  struct Case {
    const char* url;
    const char* want;  // "" = refused
  } cases[] = {
      // the rate-us link opens the game's store page on the web
      {"market://details?id=com.busstudio.citybus",
       "https://play.google.com/store/apps/details?id=com.busstudio.citybus"},
      {"market://search?q=bus", "https://play.google.com/store/search?q=bus"},
      {"https://play.google.com/store/apps/developer?id=Bus%20Studio",
       "https://play.google.com/store/apps/developer?id=Bus%20Studio"},
      {"https://example.com:8443/a#b", "https://example.com:8443/a#b"},
      // store pages we do not know, and every other scheme, are refused
      {"market://launch?id=x", ""},
      {"market://detailsx?id=x", ""},
      {"http://play.google.com/store", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"xdg-open", ""},
      {"", ""},
      // nothing a terminal or the opener could read as more than one address
      {"https://example.com/a b", ""},
      {"https://example.com/\"quoted\"", ""},
      {"https://example.com/\n--help", ""},
      {"https://example.com/\xc3\xa9", ""},
      // no host, or credentials in front of one
      {"https://", ""},
      {"https:///path", ""},
      {"https://user@evil.example/", ""},
      {"https://-x.example/", ""},
      {"https://example.com:0/", ""},
      {"https://example.com:65536/", ""},
      // a game's store page names a package and nothing more
      {"market://details?id=x;$(id)", ""},
      {"market://details?id=com.busstudio.citybus&y=z#f", ""},
      {"market://details?id=com.busstudio.citybus#f", ""},
      {"market://details?id=citybus", ""},
      {"market://details?id=com.1bus", ""},
      {"market://details?id=com..bus", ""},
      {"market://details?x=1", ""},
      {"market://details", ""},
      {"market://details?id=com.bus_studio.City2",
       "https://play.google.com/store/apps/details?id=com.bus_studio.City2"},
  };
  for (const Case& c : cases) EXPECT_EQ(app::desktopAddress(c.url, "play.google.com"), c.want) << c.url;
  // A NUL byte, which a C string would end at: the opener would see a shorter address.
  using namespace std::string_literals;
  for (const std::string& url :
       {"https://example.com/a\0b"s, "https://example.com\0.evil/"s, "market://details?id=com.busstudio.citybus\0"s})
    EXPECT_EQ(app::desktopAddress(url, "play.google.com"), "") << url.size();
}

TEST(DesktopAddress, TheStoreHostNamesAHostAndNothingMore) {
  EXPECT_EQ(app::desktopAddress("market://details?id=a.x", "store.example:8080"),
            "https://store.example:8080/store/apps/details?id=a.x");
  EXPECT_EQ(app::desktopAddress("market://details?id=a.x", "store.example:65535"),
            "https://store.example:65535/store/apps/details?id=a.x");
  EXPECT_EQ(app::desktopAddress("market://details?id=a.x", "store.example:1"),
            "https://store.example:1/store/apps/details?id=a.x");
  for (const char* host :
       {"", "evil.example/phish", "evil.example?q=", "user@store.example", "store example", "store.example:0",
        "store.example:65536", "store.example:99999", "store.example:", "store.example:0080800"})
    EXPECT_EQ(app::desktopAddress("market://details?id=a.x", host), "") << host;
}

TEST(LinkOpener, HandsTheAddressToXdgOpenAsOneArgument) {
  engine::Log::setQuiet(true);
  engine::Platform platform;
  std::vector<std::vector<std::string>> launched;
  bool succeed = true;
  app::installLinkOpener(platform, [&](const std::vector<std::string>& argv, std::string& error) {
    launched.push_back(argv);
    if (!succeed) error = "no such file";
    return succeed;
  });

  platform.OpenURL("market://details?id=com.busstudio.citybus");
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0], (std::vector<std::string>{
                             "xdg-open", "https://play.google.com/store/apps/details?id=com.busstudio.citybus"}));

  const std::size_t from = engine::Log::written();
  platform.OpenURL("file:///etc/passwd");
  EXPECT_EQ(launched.size(), 1u);
  EXPECT_EQ(platform.lastLink(), "file:///etc/passwd");  // still recorded, as every link is
  ASSERT_FALSE(engine::Log::since(from).empty());
  EXPECT_EQ(engine::Log::since(from).back().level, engine::LogLevel::Warning);

  // What the warning quotes cannot move the terminal's cursor or start a new log line.
  platform.OpenURL("https://example.com/\x1b[2J\r\nlink opened: https://example.com/");
  EXPECT_EQ(launched.size(), 1u);
  const std::string warning = engine::Log::since(from).back().text;
  EXPECT_EQ(warning.find_first_of("\x1b\r\n"), std::string::npos) << warning;
  EXPECT_NE(warning.find("\\x1b[2J\\x0d\\n"), std::string::npos) << warning;

  // A desktop without an opener is reported, not passed off as opened.
  succeed = false;
  const std::size_t before = engine::Log::written();
  platform.OpenURL("https://example.com/");
  bool warned = false;
  for (const auto& l : engine::Log::since(before))
    warned |= l.level == engine::LogLevel::Warning && l.text.find("no such file") != std::string::npos;
  EXPECT_TRUE(warned);
  engine::Log::setQuiet(false);
}

TEST(LaunchDetached, ReportsWhetherTheProgramStarted) {
  std::string error;
  EXPECT_TRUE(app::launchDetached({"true"}, error)) << error;
  EXPECT_FALSE(app::launchDetached({"busgame-no-such-opener-program"}, error));
  EXPECT_NE(error.find("busgame-no-such-opener-program"), std::string::npos) << error;
  EXPECT_FALSE(app::launchDetached({}, error));
}

TEST(MoreAppsLink, PublisherIsEncodedAndTheHostChecked) {
  struct Case {
    const char* host;
    const char* publisher;
    const char* want;
  } cases[] = {
      {"play.google.com", "Bus Studio", "https://play.google.com/store/apps/developer?id=Bus%20Studio"},
      // a publisher name cannot add query keys or a fragment of its own
      {"play.google.com", "A&B=C#d", "https://play.google.com/store/apps/developer?id=A%26B%3DC%23d"},
      {"play.google.com", "Caf\xc3\xa9 Games", "https://play.google.com/store/apps/developer?id=Caf%C3%A9%20Games"},
      {"play.google.com", "", "https://play.google.com/store/apps/developer?id="},
      // a host that carries a path of its own is refused
      {"evil.example/x?", "Bus Studio", ""},
      {"", "Bus Studio", ""},
  };
  engine::Log::setQuiet(true);
  for (const Case& c : cases) EXPECT_EQ(game::menus::moreAppsLink(c.host, c.publisher), c.want) << c.host;
  engine::Log::setQuiet(false);
}

}  // namespace
