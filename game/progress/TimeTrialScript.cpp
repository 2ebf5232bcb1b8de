#include "game/progress/TimeTrialScript.h"

namespace game {

float TimeTrialScript::currenttime = 0.0f;

void TimeTrialScript::describe(engine::Kind<TimeTrialScript>&) {}

}  // namespace game
