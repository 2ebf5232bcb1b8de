#include "game/missions/FailZone.h"

#include <cmath>

#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/progress/GameplayScript.h"

namespace game {

void FailReason::describe(engine::Kind<FailReason>& k) { k.field("reason", &FailReason::reason); }

bool WarningZone::contains(const engine::Vec3& p) const {
  const engine::Vec3 local = transform().inverseTransformPoint(p);
  return std::abs(local.x) <= size.x / 2 && std::abs(local.z) <= size.y / 2;
}

namespace {
// A direction on the ground plan, of unit length, or zero where it has none.
engine::Vec2 onGround(const engine::Vec3& v) {
  const engine::Vec2 g{v.x, v.z};
  return glm::length(g) < 1e-4f ? engine::Vec2(0) : glm::normalize(g);
}
bool none(const engine::Vec2& d) { return d.x == 0 && d.y == 0; }
}  // namespace

bool WarningZone::headsIn(const engine::Vec3& way) const {
  const engine::Vec2 a = onGround(way), b = onGround(transform().forward());
  if (none(a) || none(b)) return false;
  return glm::dot(a, b) >= std::cos(cone * engine::math::kDeg2Rad);
}

// A bus taking the turn the route asks for sweeps across the closed branch's mouth with its
// nose pointing in for a moment; it is swinging away from the branch, and warning it then
// would tell a player doing the right thing that they are wrong.
bool WarningZone::turnsOut(const engine::Vec3& way, float yawRate) const {
  if (std::abs(yawRate) < turningRate * engine::math::kDeg2Rad) return false;
  const engine::Vec2 now = onGround(way), branch = onGround(transform().forward());
  if (none(now) || none(branch)) return false;
  // Where the way points a fifth of a second on, turning at this rate about the up axis.
  const float a = yawRate * 0.2f;
  const engine::Vec2 soon{now.x * std::cos(a) + now.y * std::sin(a), -now.x * std::sin(a) + now.y * std::cos(a)};
  return glm::dot(soon, branch) < glm::dot(now, branch);
}

void WarningZone::Update() {
  const engine::SceneObject* player = FindWithTag("Player");
  bool warn = player != nullptr && !GameplayScript::isGameComplete && contains(player->transform().position());
  if (warn) {
    // The way the bus goes: where it moves once it rolls (reversing in counts), else where
    // its nose points.
    engine::Vec3 way = player->transform().forward();
    float yawRate = 0;
    if (const auto* body = player->GetComponent<engine::Rigidbody>()) {
      const engine::Vec3 v = body->velocity;
      if (v.x * v.x + v.z * v.z > 1.5f * 1.5f) way = v;
      yawRate = body->angularVelocity.y;
    }
    warn = headsIn(way) && !turnsOut(way, yawRate);
  }
  if (warn != showing_) show(warn);
}

void WarningZone::OnDisable() {
  if (showing_) show(false);
}

void WarningZone::show(bool on) {
  showing_ = on;
  engine::SceneObject* o = world().findPath(text);
  if (o == nullptr) return;  // a level without the HUD text warns nobody, and that is all
  if (on)
    if (auto* t = o->GetComponentInChildren<engine::Text>(true)) t->text = message;
  o->SetActive(on);
}

void WarningZone::describe(engine::Kind<WarningZone>& k) {
  k.field("message", &WarningZone::message)
      .field("size", &WarningZone::size)
      .field("cone", &WarningZone::cone)
      .field("turningRate", &WarningZone::turningRate)
      .field("text", &WarningZone::text)
      .state("showing", &WarningZone::showing_);
}

}  // namespace game
