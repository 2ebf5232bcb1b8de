#include "game/missions/TrafficStop.h"

namespace game {

engine::ObjectRef TrafficStop::TrafficCar;

void TrafficStop::describe(engine::Kind<TrafficStop>&) {}

}  // namespace game
