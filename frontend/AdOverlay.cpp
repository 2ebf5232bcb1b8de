#include "frontend/AdOverlay.h"

#include "engine/World.h"
#include "sdk/AdNetwork.h"

namespace frontend {

namespace {
bool inside(const sdk::Rect& r, engine::Vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w;
}
}  // namespace

bool adTakesPress(engine::World& world, engine::Vec2 topLeft, engine::Vec2 screen) {
  sdk::AdNetwork* net = sdk::AdNetwork::find(world);
  return net != nullptr && net->clickAt(topLeft, screen);
}

bool adCovers(const engine::World& world, engine::Vec2 topLeft, engine::Vec2 screen) {
  const sdk::AdNetwork* net = sdk::AdNetwork::find(world);
  if (net == nullptr) return false;
  for (const sdk::ScreenAd& a : net->onScreen(screen))
    if (a.kind != sdk::AdKind::Banner || inside(a.panel, topLeft)) return true;
  return false;
}

bool AdBackKey::key(engine::World& world, const std::string& name, bool down) {
  if (!down) return taken_.erase(name) > 0;
  if (name != "Escape") return false;
  sdk::AdNetwork* net = sdk::AdNetwork::find(world);
  if (net == nullptr || !net->closeFullScreen()) return false;
  taken_.insert(name);
  return true;
}

}  // namespace frontend
