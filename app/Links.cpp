#include "app/Links.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Registry.h"

namespace app {

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// RFC 3986 characters only: no spaces, quotes, controls or bytes outside ASCII.
bool urlChars(const std::string& s) {
  static const char kAllowed[] = "-._~:/?#[]@!$&'()*+,;=%";
  for (char ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    // strchr finds a NUL byte too (the terminator), so it is refused before the lookup.
    if (u == 0 || u >= 0x80 || (!std::isalnum(u) && std::strchr(kAllowed, ch) == nullptr)) return false;
  }
  return true;
}

// A host name with an optional port, then the end of the address or its path, query or
// fragment. Credentials ("user@host") and empty hosts are not web pages we would open.
bool plainAuthority(const std::string& address, std::size_t from) {
  std::size_t i = from;
  while (i < address.size() &&
         (std::isalnum(static_cast<unsigned char>(address[i])) || address[i] == '.' || address[i] == '-'))
    ++i;
  if (i == from || !std::isalnum(static_cast<unsigned char>(address[from]))) return false;
  if (i < address.size() && address[i] == ':') {
    const std::size_t port = ++i;
    long number = 0;
    while (i < address.size() && std::isdigit(static_cast<unsigned char>(address[i])) && i - port < 6)
      number = number * 10 + (address[i++] - '0');
    if (i == port || number < 1 || number > 65535) return false;
  }
  return i == address.size() || address[i] == '/' || address[i] == '?' || address[i] == '#';
}

// market://<page>?<query> and the store's web page of it.
struct StorePage {
  const char* market;
  const char* web;
};
constexpr StorePage kStorePages[] = {
    {"market://details", "/store/apps/details"},
    {"market://dev", "/store/apps/dev"},
    {"market://developer", "/store/apps/developer"},
    {"market://search", "/store/search"},
};

}  // namespace

bool validPackageName(const std::string& id) {
  if (id.empty() || id.size() > 255) return false;
  int parts = 0;
  std::size_t i = 0;
  while (i <= id.size()) {
    const std::size_t end = std::min(id.find('.', i), id.size());
    if (end == i || !std::isalpha(static_cast<unsigned char>(id[i]))) return false;
    for (std::size_t k = i; k < end; ++k) {
      const auto ch = static_cast<unsigned char>(id[k]);
      if (ch >= 0x80 || (!std::isalnum(ch) && ch != '_')) return false;
    }
    ++parts;
    i = end + 1;
  }
  return parts >= 2;
}

std::string desktopAddress(const std::string& url, const std::string& storeHost) {
  if (url.empty() || url.size() > 2048 || !urlChars(url)) return {};
  std::string address;
  if (startsWith(url, "https://")) {
    address = url;
  } else if (startsWith(url, "market://")) {
    // The configured host names the store and nothing more: no path or query of its own.
    if (storeHost.find_first_of("/?#") != std::string::npos || !plainAuthority(storeHost, 0)) return {};
    for (const StorePage& page : kStorePages) {
      const std::size_t n = std::strlen(page.market);
      if (url.compare(0, n, page.market) == 0 && (url.size() == n || url[n] == '?')) {
        // A game's page names one game and nothing more: an id that is no package name could
        // add parameters or a fragment of its own to the store's page.
        if (std::strcmp(page.market, "market://details") == 0 &&
            !(startsWith(url.substr(n), "?id=") && validPackageName(url.substr(n + 4))))
          return {};
        address = "https://" + storeHost + page.web + url.substr(n);
        break;
      }
    }
    if (address.empty()) return {};
  } else {
    return {};
  }
  if (!urlChars(address) || !plainAuthority(address, std::strlen("https://"))) return {};
  return address;
}

bool launchDetached(const std::vector<std::string>& argv, std::string& error) {
  if (argv.empty()) {
    error = "nothing to start";
    return false;
  }
  // Built before the fork: the child may only make calls that are safe after one.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The grandchild reports a failed exec through this pipe; a successful exec closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    // The intermediate child exits at once, so the browser belongs to init and never
    // lingers as our zombie.
    const pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    setsid();
    if (const int null = open("/dev/null", O_RDWR); null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      if (null > STDERR_FILENO) close(null);
    }
    execvp(args[0], args.data());
    const int err = errno;
    [[maybe_unused]] const ssize_t w = write(report[1], &err, sizeof err);
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof err)) {
    error = argv[0] + ": " + std::strerror(err);
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "could not start " + argv[0];
    return false;
  }
  return true;
}

#ifdef __EMSCRIPTEN__
namespace {
// In the browser the address (already past the link policy) opens in a new tab.
bool openInNewTab(const std::vector<std::string>& argv, std::string& error) {
  if (argv.size() < 2) {
    error = "no address";
    return false;
  }
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, argv[1].c_str());
  return true;
}
}  // namespace

void installLinkOpener(engine::Platform& platform) { installLinkOpener(platform, openInNewTab); }
#else
void installLinkOpener(engine::Platform& platform) { installLinkOpener(platform, launchDetached); }
#endif

void installLinkOpener(engine::Platform& platform, Launcher launch) {
  platform.opener = [launch = std::move(launch)](const std::string& url) {
    const std::string storeHost = engine::Config::instance().get("storeHost", "play.google.com");
    const std::string address = desktopAddress(url, storeHost);
    if (address.empty()) {
      engine::Log::Warning(
          "link refused (only https links and store links to a game's package name open on the "
          "desktop): " +
          engine::excerpt(url, 300));
      return;
    }
    std::string error;
    if (!launch({"xdg-open", address}, error))
      engine::Log::Warning("cannot open " + address + ": " + engine::excerpt(error, 300));
  };
}

}  // namespace app
