#include "game/missions/RacePosition.h"

#include <cmath>

#include "engine/Registry.h"
#include "engine/World.h"
#include "engine/world/RoadNetwork.h"
#include "game/missions/CheckPointScript.h"
#include "game/missions/StartingTime.h"
#include "game/progress/GameplayScript.h"

namespace game {

std::string RacePosition::ordinal(int n) {
  const int tens = n % 100, units = n % 10;
  const char* suffix = "th";
  if (tens < 11 || tens > 13) suffix = units == 1 ? "st" : units == 2 ? "nd" : units == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

// Along the streets where the town has them (the race runs round corners), else straight.
float RacePosition::toFinish(const engine::Vec3& p) const {
  const engine::Vec3 f = finish->position();
  const engine::Vec2 a{p.x, p.z}, b{f.x, f.z};
  if (const engine::RoadNetwork* net = engine::roads::find(world())) {
    const std::vector<engine::Vec2> r = net->route(a, b);
    if (!r.empty()) {
      float d = glm::distance(a, r.front()) + glm::distance(r.back(), b);
      for (std::size_t i = 1; i < r.size(); ++i) d += glm::distance(r[i - 1], r[i]);
      return d;
    }
  }
  return glm::distance(a, b);
}

void RacePosition::measure() {
  const engine::SceneObject* bus = GameplayScript::SelectedVehicleCar.get();
  if (bus == nullptr || racers.get() == nullptr || finish.get() == nullptr) return;
  const float mine = toFinish(bus->transform().position());
  int ahead = 0, field = 1;
  for (const engine::Transform* car : racers->transform().children()) {
    if (!car->gameObject().activeInHierarchy()) continue;
    ++field;
    if (toFinish(car->position()) < mine) ++ahead;
  }
  place_ = ahead + 1;
  field_ = field;
}

// A finish place belongs to a bus that crossed the line; a race that ended otherwise says
// where the bus was running and what ended it.
std::string RacePosition::resultLine() const {
  const std::string where = "You were " + ordinal(place_) + " of " + std::to_string(field_);
  if (CheckPointScript::isOver) return "You finished " + ordinal(place_) + " of " + std::to_string(field_);
  const auto* gms = FindObjectOfType<GameplayScript>();
  if (gms != nullptr && gms->carsReachedFinal > 0) return where + " when a car finished";
  const std::string why = gms != nullptr ? gms->failReason() : std::string();
  if (why == fail::kInTheWater) return where + " when you fell in the water";
  if (why == fail::kTimeUp) return where + " when the time ran out";
  if (why == fail::kSmashed) return where + " when the bus was smashed";
  if (why == fail::kWrongWay) return where + " when you went the wrong way";
  if (why == fail::kOffTrack) return where + " when you left the track";
  return where + " when the race ended";
}

void RacePosition::Update() {
  if (ended_) return;
  if (GameplayScript::isGameComplete) {
    // The place the race ended in, as the result dialog says it.
    ended_ = true;
    if (text.get() != nullptr) text->gameObject().SetActive(false);
    const std::string said = resultLine();
    for (auto& line : results)
      if (line.get() != nullptr) {
        line->text = said;
        line->gameObject().SetActive(true);
      }
    return;
  }
  const double now = world().time().time;
  if (measuredAt_ >= 0 && now - measuredAt_ < every) return;
  measuredAt_ = now;
  measure();
  // Not over the 3-2-1-GO: the place shows once the race is on.
  bool counting = false;
  for (const StartingTime* c : world().findObjectsOfType<StartingTime>()) counting = counting || c->showcountdown;
  if (text.get() != nullptr && counting) {
    if (text->gameObject().activeSelf()) text->gameObject().SetActive(false);
  } else if (text.get() != nullptr) {
    text->text = ordinal(place_) + " / " + std::to_string(field_);
    if (!text->gameObject().activeSelf()) text->gameObject().SetActive(true);
  }
}

void RacePosition::describe(engine::Kind<RacePosition>& k) {
  using R = RacePosition;
  k.field("racers", &R::racers)
      .field("finish", &R::finish)
      .field("text", &R::text)
      .field("results", &R::results)
      .field("every", &R::every)
      .state("place", &R::place_)
      .state("field", &R::field_)
      .state("ended", &R::ended_);
}

}  // namespace game
