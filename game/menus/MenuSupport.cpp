/*
 * Finds the pressed control, builds the store link and runs the timed loading bar for the menu
 * screens. moreAppsLink goes on only with a host that plainHost accepts, and passes the publisher
 * through percentEncode. fillLoadingBar is a coroutine that fetches its image through loadingBar
 * at each step. Nothing here keeps state between calls.
 */
#include "game/menus/MenuSupport.h"

#include <cctype>

#include "engine/Log.h"
#include "engine/World.h"

namespace game::menus {

// Climbs from the selected object, itself included, to the nearest one with a Button; if there is
// none on the way up, the selected object is returned as it is.
engine::SceneObject* pressedControl(const engine::World& world) {
  engine::SceneObject* hit = world.currentSelected.get();
  for (engine::SceneObject* o = hit; o != nullptr;
       o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
    if (o->GetComponent<engine::Button>() != nullptr) return o;
  return hit;
}

engine::Image& loadingBar(engine::SceneObject& loading) {
  return engine::need(loading.transform().child(1).gameObject().GetComponent<engine::Image>(),
                      "an Image on child 1 of " + loading.path());
}

std::string percentEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    // std::isalnum needs a non-negative value, and a plain char may be negative above 0x7F. '&' is
    // 0x26, so its two nibbles give "%26".
    const auto u = static_cast<unsigned char>(ch);
    if (std::isalnum(u) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 0x0F];
    }
  }
  return out;
}

namespace {
// Letters, digits, dots and hyphens, with an optional port: anything else (a slash, a query,
// credentials) would let the configuration steer the link somewhere else.
bool plainHost(const std::string& host) {
  if (host.empty() || host.front() == '.' || host.front() == '-') return false;
  const auto colon = host.find(':');
  // Without a colon, substr keeps the whole string; "a.b:80" splits into "a.b" and "80".
  const std::string name = host.substr(0, colon);
  if (name.empty()) return false;
  for (char ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '.' && ch != '-') return false;
  if (colon == std::string::npos) return true;
  // A second colon lands in the port and fails the digit test.
  const std::string port = host.substr(colon + 1);
  if (port.empty() || port.size() > 5) return false;
  for (char ch : port)
    if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  return true;
}
}  // namespace

std::string moreAppsLink(const std::string& storeHost, const std::string& publisher) {
  if (!plainHost(storeHost)) {
    engine::Log::Warning("store host \"" + storeHost +
                         "\" (configuration storeHost) is not a plain host name; more apps not opened");
    return {};
  }
  return "https://" + storeHost + "/store/apps/developer?id=" + percentEncode(publisher);
}

engine::Routine fillLoadingBar(engine::ObjectRef loading, std::function<void()> whenFull) {
  for (;;) {
    co_await engine::WaitForSeconds{0.01f};
    engine::Image& bar = loadingBar(*loading);
    // Tested after the wait, so the full bar stays up for one more step before whenFull runs.
    if (bar.fillAmount >= 1) break;
    bar.fillAmount += 0.01f;
  }
  whenFull();
}

}  // namespace game::menus
