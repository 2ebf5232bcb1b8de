// Lays the traffic stop of level 5 (mode 1) from its compact description: the speeding car
// that pulls over into the stop zone on the shoulder ahead of the bus, a parked van that can
// be stopped too, each with the guide path to the fine post and the zone painted behind it
// where the bus pulls up, the fine post with its officer, dancer and clerk, and the on-foot
// set-up (the driver, the buses' camera pivots and door spots) taken from the hotel level,
// and the reset points on the way there.
//   genstop DESCRIPTION SCENES          writes SCENES/prefabs/levels/Level5.json
//   genstop --check DESCRIPTION SCENES  exits 1 when that file is not what DESCRIPTION makes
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
const std::string kLevel = "LevelObjectives/Level5/Objectives/Traffic";
const std::string kLocal = "Objectives/Traffic";

double round2(double v) { return std::round(v * 100.0) / 100.0; }
double rad(double deg) { return deg * kPi / 180.0; }

struct P2 {
  double x = 0, z = 0;
};
P2 p2(const Json& j) { return {j.at(0).get<double>(), j.at(1).get<double>()}; }

// A world point `f` metres ahead and `r` to the right of `p` on heading `h`.
Json at(P2 p, double h, double f = 0, double r = 0, double y = 0) {
  const double fx = std::sin(rad(h)), fz = std::cos(rad(h)), rx = std::cos(rad(h)), rz = -std::sin(rad(h));
  return Json::array({round2(p.x + fx * f + rx * r), y, round2(p.z + fz * f + rz * r)});
}
Json point(P2 p, double y = 0) { return Json::array({p.x, y, p.z}); }

Json box(const std::string& name, Json pos, Json scale, const std::string& color, bool transparent = false) {
  return {
      {"name", name},
      {"position", std::move(pos)},
      {"scale", std::move(scale)},
      {"components", Json::array({{{"kind", "MeshRenderer"},
                                   {"mesh", "box"},
                                   {"materials", Json::array({{{"color", color}, {"transparent", transparent}}})}}})}};
}
Json v3(double x, double y, double z) { return Json::array({x, y, z}); }

// A world point in the space of a car standing at `origin` with heading `h`.
Json local(const Json& p, P2 origin, double h) {
  const double dx = p[0].get<double>() - origin.x, dz = p[2].get<double>() - origin.z;
  const double fx = std::sin(rad(h)), fz = std::cos(rad(h)), rx = std::cos(rad(h)), rz = -std::sin(rad(h));
  return Json::array({round2(dx * rx + dz * rz), p[1], round2(dx * fx + dz * fz)});
}

// Arrows on the ground from `from` to `to`, laid out under a car that stands at `origin` with
// heading `h`, with the fine post as the walker's goal.
Json guidePath(P2 from, P2 to, P2 origin, double h) {
  const double dx = to.x - from.x, dz = to.z - from.z;
  const double length = std::hypot(dx, dz);
  const double ah = std::atan2(dx, dz) * 180.0 / kPi - h;
  const int n = std::max(2, static_cast<int>(length / 2.5));
  Json children = Json::array();
  for (int i = 1; i < n; ++i) {
    Json a = box("Arrow" + std::to_string(i), local(v3(from.x + dx * i / n, 0.12, from.z + dz * i / n), origin, h),
                 v3(0.5, 0.04, 1.4), "#ffd000");
    a["rotation"] = v3(0, std::round(ah * 10.0) / 10.0, 0);
    children.push_back(a);
  }
  children.push_back(
      {{"name", "Goal"},
       {"position", local(point(to), origin, h)},
       {"components",
        Json::array({{{"kind", "GuideTarget"}, {"order", 0}, {"label", "Fine post"}, {"what", "walk"}}})}});
  return {{"name", "parking pathParent"},
          {"children", Json::array({{{"name", "Path"}, {"active", false}, {"children", children}}})}};
}

Json stoppable(const std::string& name, const std::string& prefab, P2 pos, double h, const std::string& color) {
  return {
      {"name", name},
      {"prefab", prefab},
      {"position", point(pos)},
      {"rotation", v3(0, h, 0)},
      {"components",
       Json::array({{{"kind", "NavMeshAgent"}, {"speed", 9.0}, {"acceleration", 4.0}},
                    {{"kind", "BoxCollider"}, {"isTrigger", true}, {"center", v3(0, 1.5, -2)}, {"size", v3(9, 3, 16)}},
                    {{"kind", "TrafficStop"},
                     {"stopcarButton", "Canvas/HUD/StopCarButton"},
                     {"stopcarbuttonimage", "Canvas/HUD/StopCarButton:Image"},
                     {"parkingpath", kLevel + "/" + name + "/parking pathParent/Path"},
                     {"car", kLevel + "/" + name}},
                    {{"kind", "GuideTarget"}, {"order", 1}, {"label", "Stop this car"}, {"what", "car"}}})},
      {"overrides",
       {{"Chassis:MeshRenderer.materials", Json::array({{{"color", color}}})}, {"Body:BoxCollider.enabled", true}}},
      {"children", Json::array()}};
}

Json mover(Json flags) {
  Json m = {{"kind", "ObstacleAnimation"}};
  for (auto& [k, v] : flags.items()) m[k] = v;
  return m;
}

Json figure(const std::string& name, const std::string& shirt, bool active = true, bool animator = false,
            bool dancing = false) {
  Json torso = box("Torso", v3(0, 1.2, 0), v3(0.5, 0.6, 0.26), shirt);
  Json head = box("Head", v3(0, 1.64, 0), v3(0.24, 0.26, 0.24), "#e0ac69");
  Json body = {{"name", "Body"}};
  Json parts = Json::array({box("Legs", v3(0, 0.45, 0), v3(0.38, 0.9, 0.2), "#1d3557")});
  if (dancing) {
    // The dance fills the seconds before the level's end: the body twists to and fro, the
    // torso and head sway out of step with it, the arms wave.
    body["components"] =
        Json::array({mover({{"speed", 4.0}, {"isVerticalYAxisPingPong", true}, {"MaxAngleDeflection", 40}})});
    torso["components"].push_back(
        mover({{"speed", 6.0}, {"isVerticalZAxisPingPong", true}, {"MaxAngleDeflection", 12}}));
    head["components"].push_back(
        mover({{"speed", 8.0}, {"isVerticalZAxisPingPong", true}, {"MaxAngleDeflection", 20}}));
  }
  parts.push_back(torso);
  parts.push_back(head);
  parts.push_back(box("Cap", v3(0, 1.8, 0), v3(0.28, 0.08, 0.3), "#1d3557"));
  if (dancing)
    for (const auto& [side, x] : {std::pair{"ArmL", -0.33}, std::pair{"ArmR", 0.33}})
      parts.push_back(
          {{"name", side},
           {"position", v3(x, 1.45, 0)},
           {"components",
            Json::array(
                {mover({{"speed", x < 0 ? 7.0 : 5.0}, {"isPendolumMovement", true}, {"MaxAngleDeflection", 70}})})},
           {"children", Json::array({box("Sleeve", v3(0, -0.25, 0), v3(0.14, 0.55, 0.14), shirt)})}});
  body["children"] = parts;
  Json o = {{"name", name}, {"children", Json::array({body})}};
  if (!active) o["active"] = false;
  if (animator) o["components"] = Json::array({{{"kind", "Animator"}, {"enabled", false}}});
  return o;
}

// Paint on the road behind a stoppable car where the bus pulls up for the STOP CAR button:
// the front half of the car's trigger, behind its tail.
Json stopZone(const std::string& name, P2 car, double h) {
  const std::string paint = "#ffd00066";
  return {{"name", name},
          {"position", at(car, h, -6.5)},
          {"rotation", v3(0, h, 0)},
          // Just over the asphalt of the shoulder, as the guide path's arrows are.
          {"children", Json::array({box("Paint", v3(0, 0.1, 0), v3(3.4, 0.02, 7.0), paint, true),
                                    box("LineL", v3(-1.7, 0.11, 0), v3(0.15, 0.02, 7.0), "#ffd000"),
                                    box("LineR", v3(1.7, 0.11, 0), v3(0.15, 0.02, 7.0), "#ffd000"),
                                    box("LineB", v3(0, 0.11, -3.5), v3(3.55, 0.02, 0.15), "#ffd000"),
                                    box("Chevron", v3(0, 0.11, 1.5), v3(1.2, 0.02, 0.5), "#ffd000")})}};
}

// A reset point on the way to the stop, as the route levels lay them: a trigger across the
// road with a yellow disc in the lane, turned to face on along the route, where RESET puts
// the bus back.
Json resetPoint(int n, const Json& p) {
  return {{"name", "ResetPoint" + std::to_string(n)},
          {"tag", "Checkpoint"},
          {"position", v3(p.at(0).get<double>(), 0.5, p.at(1).get<double>())},
          {"rotation", v3(0, p.at(2).get<double>(), 0)},
          {"components",
           Json::array(
               {{{"kind", "BoxCollider"}, {"isTrigger", true}, {"size", v3(18, 6, 4)}, {"center", v3(0, 2.5, 0)}}})},
          {"children",
           Json::array(
               {{{"name", "Marker"},
                 {"position", v3(0, -0.37, 0)},
                 {"scale", v3(2.4, 0.02, 2.4)},
                 {"components",
                  Json::array({{{"kind", "MeshRenderer"},
                                {"mesh", "cylinder"},
                                {"materials", Json::array({{{"color", "#ffd70099"}, {"transparent", true}}})}}})}}})}};
}

Json childNamed(const Json& o, const std::string& name) {
  for (const Json& c : o.at("children"))
    if (c.value("name", "") == name) return c;
  throw std::runtime_error("the hotel level has no \"" + name + "\"");
}

std::string generate(const Json& d, const Json& hotel) {
  const double h = d.at("heading").get<double>();
  const P2 pull = p2(d.at("pullOver")), fine = p2(d.at("finePost")), van = p2(d.at("parkedVan"));
  const P2 carStart = p2(d.at("speedingCarStart")), waits = p2(d.at("driverWaits"));

  Json speeding = stoppable("SpeedingCar", "prefabs/traffic/Sedan.json", carStart, h, "#e63946");
  speeding["components"].push_back(
      {{"kind", "TargetTraffic"}, {"targetPathArrayDestintations", Json::array({kLevel + "/PullOver/Spot"})}});
  speeding["components"].push_back({{"kind", "carsstop"}});
  // The path is authored in the world, under the car: it starts where the car stands when stopped.
  speeding["children"].push_back(guidePath({pull.x - 6, pull.z - 2.5}, fine, pull, h));
  Json vanCar = stoppable("ParkedVan", "prefabs/traffic/Van.json", van, h + 180, "#f1faee");
  // Parked: it does not drive, so it neither wanders nor joins the traffic.
  vanCar["components"][0]["enabled"] = false;
  vanCar["components"].push_back({{"kind", "TargetTraffic"}, {"enabled", false}});
  vanCar["children"].push_back(guidePath({van.x + 4, van.z - 3}, fine, van, h + 180));

  // On foot, as in the hotel level: the driver (with the "challan" collider the fine post
  // meets), the camera pivots and door spots of the buses, and the level's ExitCarScript.
  Json driver = childNamed(hotel, "Driver");
  Json kept = Json::array();
  for (const Json& c : driver.at("children"))
    if (c.value("name", "") != "Meet") kept.push_back(c);
  driver["children"] = kept;
  driver["position"] = point(waits, 0.1);
  const Json pivots = childNamed(hotel, "Pivots");
  Json exitCar = {{"kind", "ExitCarScript"}};
  for (int i = 1; i <= 4; ++i) exitCar["playerPos" + std::to_string(i)] = "Pivots/Bus" + std::to_string(i) + "/Door";
  exitCar["player"] = "Driver";
  exitCar["joystick"] = "Canvas/HUD/OnFoot/Joystick";
  for (int i = 1; i <= 4; ++i) exitCar["carKinematic" + std::to_string(i)] = "Cars/Bus" + std::to_string(i);
  exitCar["playerCom"] = "Driver/Pivot";
  exitCar["exitCarButton"] = "Canvas/HUD/OnFoot/ExitCar";
  exitCar["PlayerAnimator"] = kLocal + "/FinePost/Officer";
  exitCar["FakePoliceMan"] = kLocal + "/FinePost/DancingOfficer";
  exitCar["MyJoystick"] = "Canvas/HUD/OnFoot/Joystick";
  exitCar["GPsound"] = "GPSound";
  exitCar["Dancesound"] = kLocal + "/FinePost/Music:AudioSource";
  exitCar["DanceDialog"] = "Canvas/HUD/TrafficFine/DanceDialog";
  exitCar["speedmeter"] = "Canvas/HUD/Speedometer";

  Json post = {
      {"name", "FinePost"},
      {"position", point(fine)},
      {"rotation", v3(0, 0, 0)},
      {"components",
       Json::array({{{"kind", "BoxCollider"}, {"isTrigger", true}, {"center", v3(0, 1, 1.5)}, {"size", v3(5, 2.5, 3)}},
                    {{"kind", "ChallanPositionScript"},
                     {"challandialouge", "Canvas/HUD/TrafficFine/FineDialog"},
                     {"passengercharacter", kLevel + "/FinePost/Clerk"},
                     {"parkingpath", kLevel + "/SpeedingCar/parking pathParent/Path"}}})},
      {"children", Json::array({figure("Officer", "#457b9d"),
                                figure("DancingOfficer", "#e63946", false, false, true),
                                figure("Clerk", "#f4a261", false, true),
                                {{"name", "Music"},
                                 {"components", Json::array({{{"kind", "AudioSource"},
                                                              {"clip", "menumusic"},
                                                              {"loop", true},
                                                              {"playOnAwake", true},
                                                              {"enabled", false}}})}},
                                box("Booth", v3(0, 1.3, -1.6), v3(2.2, 2.6, 2.2), "#264653"),
                                box("Roof", v3(0, 2.75, -1.6), v3(2.8, 0.3, 2.8), "#e9c46a"),
                                box("Sign", v3(0, 3.4, -1.6), v3(2.4, 0.9, 0.15), "#1d3557"),
                                box("Stripe", v3(0, 3.4, -1.51), v3(2.2, 0.25, 0.02), "#f1faee")})}};
  // The dance is shown, not left behind the booth wherever the walker's camera was: the
  // dancing officer brings its own camera (drawn over the driving one while it is shown),
  // framing both figures from the road side and off to one side (the driver, who walked up from
  // the road, would hide the officer from straight in front), and a caption says what the wait is.
  for (Json& c : post["children"])
    if (c.value("name", "") == "DancingOfficer") {
      const double cx = 5.6, cy = 2.4, cz = 5.6, tx = 0, ty = 1.0, tz = 0.8;
      const double dx = tx - cx, dy = ty - cy, dz = tz - cz;
      const double yaw = std::atan2(dx, dz) * 180 / kPi, pitch = -std::atan2(dy, std::hypot(dx, dz)) * 180 / kPi;
      c["children"].push_back({{"name", "DanceCamera"},
                               {"position", v3(cx, cy, cz)},
                               {"rotation", v3(round2(pitch), round2(yaw), 0)},
                               {"components", Json::array({{{"kind", "Camera"}, {"fieldOfView", 50}, {"depth", 2}}})}});
      c["children"].push_back(
          {{"name", "DanceCaption"},
           {"components", Json::array({{{"kind", "Canvas"}, {"sortingOrder", 1}}})},
           {"children",
            Json::array(
                {{{"name", "Caption"},
                  {"components", Json::array({{{"kind", "RectTransform"},
                                               {"anchorMin", Json::array({0.5, 0})},
                                               {"anchorMax", Json::array({0.5, 0})},
                                               {"anchoredPosition", Json::array({0, 70})},
                                               {"sizeDelta", Json::array({520, 64})}},
                                              {{"kind", "Image"}, {"color", "#1d3557cc"}, {"raycastTarget", false}}})},
                  {"children", Json::array({{{"name", "Text"},
                                             {"components", Json::array({{{"kind", "RectTransform"},
                                                                          {"anchorMin", Json::array({0, 0})},
                                                                          {"anchorMax", Json::array({1, 1})},
                                                                          {"sizeDelta", Json::array({0, 0})}},
                                                                         {{"kind", "Text"},
                                                                          {"text", "Dancing..."},
                                                                          {"fontSize", 34},
                                                                          {"color", "#ffffff"},
                                                                          {"alignment", "center"}}})}}})}}})}});
    }
  Json traffic = {
      {"name", "Traffic"},
      {"children",
       Json::array(
           {speeding,
            vanCar,
            stopZone("StopZone", pull, h),
            stopZone("VanStopZone", van, h + 180),
            {{"name", "PullOver"},
             {"tag", "trafficstop"},
             {"position", point(pull)},
             {"rotation", v3(0, h, 0)},
             {"components",
              Json::array(
                  {{{"kind", "BoxCollider"}, {"isTrigger", true}, {"center", v3(0, 1, 0)}, {"size", v3(4, 2, 6)}}})},
             {"children", Json::array({{{"name", "Spot"}}})}},
            {{"name", "ExitSpot"}, {"position", point(waits, 0.1)}},
            post})}};
  Json resets = Json::array();
  for (const Json& p : d.at("resetPoints")) resets.push_back(resetPoint(static_cast<int>(resets.size()) + 1, p));
  Json level = {
      {"name", "Level5"},
      {"active", false},
      {"components", Json::array({{{"kind", "LevelBriefing"},
                                   {"target", "Canvas/HUD/ObjectiveDialog/Objective:Text"},
                                   {"text", d.at("briefing")}}})},
      {"children", Json::array({{{"name", "Objectives"},
                                 {"children", Json::array({traffic, {{"name", "ResetPoints"}, {"children", resets}}})}},
                                {{"name", "OnFoot"}, {"components", Json::array({exitCar})}},
                                driver,
                                pivots})}};
  return level.dump(1) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 4 && std::string(argv[1]) == "--check";
  if (argc != 3 && !check) {
    std::cerr << "usage: genstop [--check] DESCRIPTION SCENES\n";
    return 2;
  }
  const std::string description = argv[argc - 2], scenes = argv[argc - 1];
  const std::string output = scenes + "/prefabs/levels/Level5.json";
  std::string made;
  try {
    made = generate(Json::parse(gen::readInput(description)),
                    Json::parse(gen::readInput(scenes + "/prefabs/levels/Level4.json")));
  } catch (const std::exception& e) {
    std::cerr << description << ": " << e.what() << "\n";
    return 1;
  }
  return gen::writeOrCheck(check, {{output, made}}, description + " and the hotel level",
                           "build/genstop " + description + " " + scenes, "genstop", 1);
}
