#include "game/scenery/Confetti.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Time.h"

namespace game {

using engine::Vec3;

float Confetti::random() {
  // A fixed sequence: the same finish looks the same every time, in tests too.
  seed_ = seed_ * 1664525u + 1013904223u;
  return static_cast<float>((seed_ >> 8) & 0xFFFF) / 65535.0f;
}

void Confetti::scatter(std::size_t i, bool anywhere) {
  Piece& p = pieces_[i];
  p.x = (random() - 0.5f) * area.x;
  p.speed = fall * (0.7f + 0.6f * random());
  p.phase = random() * 6.2832f;
  p.spin = Vec3(random() - 0.5f, random() - 0.5f, random() - 0.5f) * (2 * spin);
  p.angles = Vec3(random(), random(), random()) * 360.0f;
  const float y = anywhere ? (random() - 0.5f) * area.y : area.y / 2;
  const float z = (random() - 0.5f) * area.z;
  transform().child(i).localPosition = Vec3(p.x, y, z);
}

void Confetti::OnEnable() {
  pieces_.assign(transform().childCount(), Piece{});
  for (std::size_t i = 0; i < pieces_.size(); ++i) scatter(i, true);
  clock_ = 0;
}

void Confetti::Update() {
  const float dt = time().unscaledDeltaTime;
  clock_ += dt;
  const std::size_t n = std::min(pieces_.size(), transform().childCount());
  for (std::size_t i = 0; i < n; ++i) {
    Piece& p = pieces_[i];
    engine::Transform& t = transform().child(i);
    Vec3 at = t.localPosition;
    at.y -= p.speed * dt;
    at.x = p.x + 0.35f * std::sin(static_cast<float>(clock_) * 2.1f + p.phase);
    t.localPosition = at;
    p.angles += p.spin * dt;
    t.setLocalEulerAngles(p.angles);
    if (at.y < -area.y / 2) scatter(i, false);
  }
}

void Confetti::describe(engine::Kind<Confetti>& k) {
  k.field("area", &Confetti::area).field("fall", &Confetti::fall).field("spin", &Confetti::spin);
}

}  // namespace game
