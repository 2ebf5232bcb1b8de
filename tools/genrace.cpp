// Lays the race of level 10 (mode 2, level 5) from its compact description: the gates and
// the finish of a time trial (level 6's gate, finish and clock objects, so that the race
// looks like every other time trial), three opponents on the grid beside and behind the bus,
// two road-works carts that slide across the left lane as the race's hurdles, the countdown,
// the bus's place in the race, a reset point past every gate, and the finish where the first opponent home loses the
// race for the bus.
//   genrace DESCRIPTION SCENES          writes SCENES/prefabs/levels/Level10.json
//   genrace --check DESCRIPTION SCENES  exits 1 when that file is not what DESCRIPTION makes
#include <cmath>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

#include "GenFiles.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr double kPi = 3.14159265358979323846;
const std::string kLevel = "LevelObjectives/Level10";

double round2(double v) { return std::round(v * 100.0) / 100.0; }
double rad(double deg) { return deg * kPi / 180.0; }
Json v3(double x, double y, double z) { return Json::array({x, y, z}); }

// A world point `f` metres ahead and `r` to the right of (x, z) on heading `h`.
Json at(double x, double z, double h, double f = 0, double r = 0) {
  return v3(round2(x + std::sin(rad(h)) * f + std::cos(rad(h)) * r), 0,
            round2(z + std::cos(rad(h)) * f - std::sin(rad(h)) * r));
}

Json part(const std::string& name, Json pos, Json scale, const std::string& color, const std::string& mesh = "box") {
  return {
      {"name", name},
      {"position", std::move(pos)},
      {"scale", std::move(scale)},
      {"components",
       Json::array({{{"kind", "MeshRenderer"}, {"mesh", mesh}, {"materials", Json::array({{{"color", color}}})}}})}};
}

Json opponent(int n, Json pos, double heading, double speed, const std::string& color) {
  return {
      {"name", "Opponent" + std::to_string(n)},
      {"prefab", "prefabs/traffic/Sedan.json"},
      {"tag", "Opponent"},
      {"position", std::move(pos)},
      {"rotation", v3(0, heading, 0)},
      {"components", Json::array({{{"kind", "NavMeshAgent"},
                                   {"speed", speed},
                                   {"acceleration", 2.5},
                                   {"isStopped", true},
                                   {"angularSpeed", 240.0}},
                                  {{"kind", "TargetTraffic"},
                                   {"targetPathArrayDestintations", Json::array({kLevel + "/Race/FinishLine"})}}})},
      {"overrides",
       {{"Chassis:MeshRenderer.materials", Json::array({{{"color", color}}})}, {"Body:BoxCollider.enabled", true}}},
      {"children",
       Json::array({{{"name", "HurdleFeeler"},
                     {"position", v3(0, 1, 6)},
                     {"components", Json::array({{{"kind", "BoxCollider"}, {"isTrigger", true}, {"size", v3(5, 2, 8)}},
                                                 {{"kind", "HurdleDetectionEnemies"}}})}}})}};
}

// A road-works cart that slides from the left kerb across the left lane to the centre line and
// back: an opponent on the racing line waits until it has crossed, the bus in the right-hand
// lane passes it. A mover, not a navigation agent, so that a waiting opponent never blocks it.
Json cart(int n, const Json& c, int run, double clear, double speed) {
  const double x = c.at(0).get<double>(), z = c.at(1).get<double>(), h = c.at(2).get<double>();
  const std::string name = "Cart" + std::to_string(n);
  Json body = {
      {"name", name},
      {"tag", "Hurdle"},
      {"components",
       Json::array({{{"kind", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                    {{"kind", "BoxCollider"}, {"isTrigger", true}, {"center", v3(0, 1, 0)}, {"size", v3(2.2, 2, 3.2)}},
                    {{"kind", "ObstacleAnimation"},
                     {"isHorizontalRight", true},
                     {"height", run},
                     {"CenterofMovement", -run / 2.0 - clear},
                     {"speed", speed}}})},
      {"children", Json::array({part("Base", v3(0, 0.7, 0), v3(2.2, 1.0, 3.2), "#f39c12"),
                                part("StripeA", v3(0, 1.25, 0.9), v3(2.25, 0.2, 0.4), "#111111"),
                                part("StripeB", v3(0, 1.25, -0.9), v3(2.25, 0.2, 0.4), "#111111"),
                                part("Beacon", v3(0, 1.5, 0), v3(0.4, 0.3, 0.4), "#ff8800", "cylinder")})}};
  return {{"name", name + "Track"},
          {"position", at(x, z, h)},
          {"rotation", v3(0, h + 90, 0)},
          {"children", Json::array({body})}};
}

const Json& childNamed(const Json& o, const std::string& name) {
  for (const Json& c : o.at("children"))
    if (c.value("name", "") == name) return c;
  throw std::runtime_error("level 6 has no \"" + name + "\"");
}

std::string generate(const Json& d, const Json& template6) {
  const Json& objectives = template6.at("children").at(0);
  const Json gateProto = childNamed(objectives, "Gates").at("children").at(0);
  Json final = childNamed(objectives, "FinalPosition");
  const Json clock = template6.at("children").at(1);

  Json gates = Json::array();
  int i = 0;
  for (const Json& g : d.at("gates")) {
    Json o = gateProto;
    o["name"] = "Gate" + std::to_string(++i);
    o["position"] = v3(g.at(0).get<double>(), 0, g.at(1).get<double>());
    o["rotation"] = v3(0, g.at(2).get<double>(), 0);
    if (i > 1)
      o["active"] = false;
    else
      o.erase("active");
    gates.push_back(o);
  }
  // A reset point in the bus's lane a few metres past every gate, facing on along the route,
  // as level 6 lays them: RESET in the race puts the bus back there, not on the grid.
  const Json resetProto = childNamed(objectives, "ResetPoints").at("children").at(0);
  const double resetAhead = d.at("resetAhead").get<double>(), resetRight = d.at("resetRight").get<double>();
  Json resets = Json::array();
  i = 0;
  for (const Json& g : d.at("gates")) {
    const double h = g.at(2).get<double>();
    Json o = resetProto;
    o["name"] = "ResetPoint" + std::to_string(++i);
    Json p = at(g.at(0).get<double>(), g.at(1).get<double>(), h, resetAhead, resetRight);
    p[1] = resetProto.at("position").at(1);
    o["position"] = p;
    o["rotation"] = v3(0, h, 0);
    resets.push_back(o);
  }
  const Json& f = d.at("finish");
  const double fx = f.at(0).get<double>(), fz = f.at(1).get<double>(), fh = f.at(2).get<double>();
  final["position"] = v3(fx, 0, fz);
  final["rotation"] = v3(0, fh, 0);

  const double sx = d.at("start").at(0).get<double>(), sz = d.at("start").at(1).get<double>();
  const double h = d.at("heading").get<double>(), speed = d.at("opponentSpeed").get<double>();
  Json grid = {
      {"name", "Opponent"},
      {"children", Json::array({opponent(1, at(sx, sz, h, 0, -6), h, speed, "#e67e22"),    // beside the bus, left
                                opponent(2, at(sx, sz, h, -10, -6), h, speed, "#9b59b6"),  // behind it
                                opponent(3, at(sx, sz, h, -20, -3.2), h, speed, "#1abc9c")})}};
  Json hurdles = Json::array();
  int n = 0;
  for (const Json& c : d.at("carts"))
    hurdles.push_back(
        cart(++n, c, d.at("cartRun").get<int>(), d.at("cartClear").get<double>(), d.at("cartSpeed").get<double>()));
  Json race = {
      {"name", "Race"},
      {"children",
       Json::array(
           {{{"name", "Countdown"},
             {"active", false},
             {"components", Json::array({{{"kind", "StartingTime"},
                                          {"text", "Canvas/HUD/RaceCountdown:Text"},
                                          {"racers", kLevel + "/Opponent"}}})}},
            {{"name", "FinishLine"}, {"position", v3(fx, 0, fz + 4)}},
            {{"name", "OpponentFinish"},
             {"position", v3(fx, 0, fz)},
             {"rotation", v3(0, fh, 0)},
             {"components",
              Json::array(
                  {{{"kind", "BoxCollider"}, {"isTrigger", true}, {"center", v3(0, 2, 0)}, {"size", v3(14, 4, 12)}},
                   {{"kind", "CheckCarFinalDestination"}}})}},
            {{"name", "Hurdles"}, {"children", hurdles}}})},
      {"components", Json::array({{{"kind", "RacePosition"},
                                   {"racers", kLevel + "/Opponent"},
                                   {"finish", kLevel + "/Race/FinishLine"},
                                   {"text", "Canvas/HUD/RacePosition:Text"},
                                   {"results", Json::array({"Canvas/HUD/GameCompleteDialog/Place:Text",
                                                            "Canvas/HUD/GameFailDialog/Place:Text"})}}})}};
  Json level = {
      {"name", "Level10"},
      {"active", false},
      {"components", Json::array({{{"kind", "LevelBriefing"},
                                   {"target", "Canvas/HUD/ObjectiveDialog/Objective:Text"},
                                   {"text", d.at("briefing")}}})},
      {"children",
       Json::array({{{"name", "Objectives"},
                     {"children", Json::array({{{"name", "Gates"}, {"tag", "CheckpointRoute"}, {"children", gates}},
                                               final,
                                               {{"name", "ResetPoints"}, {"children", resets}}})}},
                    clock,
                    grid,
                    race})}};
  return level.dump(1) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 4 && std::string(argv[1]) == "--check";
  if (argc != 3 && !check) {
    std::cerr << "usage: genrace [--check] DESCRIPTION SCENES\n";
    return 2;
  }
  const std::string description = argv[argc - 2], scenes = argv[argc - 1];
  const std::string output = scenes + "/prefabs/levels/Level10.json";
  std::string made;
  try {
    made = generate(Json::parse(gen::readInput(description)),
                    Json::parse(gen::readInput(scenes + "/prefabs/levels/Level6.json")));
  } catch (const std::exception& e) {
    std::cerr << description << ": " << e.what() << "\n";
    return 1;
  }
  return gen::writeOrCheck(check, {{output, made}}, description + " and level 6",
                           "build/genrace " + description + " " + scenes, "genrace", 1);
}
