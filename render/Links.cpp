/*
 * Checks a link's length, characters and scheme, rewrites store schemes to https, and hands the
 * result to SDL. An empty string from desktopLink is the refusal signal that openLink turns into a
 * warning and false.
 */
#include "render/Links.h"

#include <SDL.h>

#include <cctype>
#include <cstring>

#include "engine/Log.h"

namespace frontend {

namespace {
// Starting rfind at position 0 tests only the beginning, without searching the rest.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// RFC 3986's unreserved and reserved characters and '%'; nothing a shell or a terminal
// would read specially beyond what a URL needs.
bool urlChars(const std::string& s) {
  static const char kAllowed[] = "-._~:/?#[]@!$&'()*+,;=%";
  for (char ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    if (u >= 0x80 || (!std::isalnum(u) && std::strchr(kAllowed, ch) == nullptr)) return false;
  }
  return true;
}
}  // namespace

std::string desktopLink(const std::string& url) {
  // Checked once on the input, since the rewrites below only swap its prefix for fixed text.
  if (url.size() > 2048 || !urlChars(url)) return {};
  std::string out;
  if (startsWith(url, "https://") || startsWith(url, "http://")) {
    out = url;
  } else if (startsWith(url, "market://details")) {
    out = "https://play.google.com/store/apps/details" + url.substr(std::strlen("market://details"));
  } else if (startsWith(url, "market://search")) {
    out = "https://play.google.com/store/search" + url.substr(std::strlen("market://search"));
  } else if (startsWith(url, "itms-apps://")) {
    out = "https://" + url.substr(std::strlen("itms-apps://"));
  } else {
    // Prefixes are matched case-sensitively, so an upper-case scheme ends here too.
    return {};
  }
  // A host must follow the scheme.
  const auto host = out.find("://") + 3;
  if (host >= out.size() || !std::isalnum(static_cast<unsigned char>(out[host]))) return {};
  return out;
}

bool openLink(const std::string& url) {
  const std::string link = desktopLink(url);
  if (link.empty()) {
    engine::Log::Warning("link refused (not a web or store link): " + url);
    return false;
  }
  if (SDL_OpenURL(link.c_str()) != 0) {
    engine::Log::Warning("cannot open " + link + ": " + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace frontend
