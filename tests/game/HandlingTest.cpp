// The garage's buses as a player drives them: how quickly the wheels answer the steering on
// every input path, how tight they turn at walking pace, how briskly they pull away, and the
// chase camera that follows them (back behind after reversing, clear of walls, behind after
// a reset, the player's choice kept across a restart).
#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <vector>

#include "engine/Input.h"
#include "engine/SceneLoader.h"
#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/cameras/VehicleCameraController.h"
#include "game/vehicle/VehicleStandardInput.h"
#include "kit/VehicleController.h"
#include "tests/RealScenesFixture.h"

namespace {

constexpr float kKmh = 1 / 3.6f;

float yawOf(const engine::Vec3& f) { return std::atan2(f.x, f.z) * engine::math::kRad2Deg; }

// One garage bus on open flat ground.
class Handling : public RealScenesFixture {
 protected:
  kit::VehicleController& place(int n) {
    const std::string name = "Bus" + std::to_string(n);
    const std::string scene = R"({"objects": [
      {"name": "Ground", "components": [{"kind": "GroundCollider"}]},
      {"name": "Canvas", "components": [{"kind": "Canvas"}], "children": [{"name": "HUD", "children": [
        {"name": "NitroBar", "components": [{"kind": "Image"}]},
        {"name": "NitroFlame", "components": [{"kind": "Image"}]}]}]},
      {"name": ")" + name + R"(", "prefab": "prefabs/buses/)" +
                              name + R"(.json", "active": true}]})";
    engine::SceneLoader loader(world);
    world.adopt(loader.loadSceneText(scene, "handling.json"));
    engine::SceneObject* o = world.findPath(name);
    if (o == nullptr) throw std::runtime_error("no " + name);
    seconds(1);  // settled on its wheels
    return *o->GetComponent<kit::VehicleController>();
  }
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 50 + 0.5f); ++i) world.frame(0.02);
  }
  template <class F>
  float until(F&& done, float limit) {
    float t = 0;
    while (t < limit && !done()) {
      world.frame(0.02);
      t += 0.02f;
    }
    return t;
  }
};

TEST_F(Handling, EachBusPullsAwayAsItsPowerSaysAndTurnsOnACityBusCircle) {
  float previous = 1e9f;
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    kit::VehicleController& v = place(n);
    v.throttleInput = 1;
    const float t30 = until([&] { return v.speed() >= 30 * kKmh; }, 20);
    std::cout << "[ measured ] bus " << n << ": 0-30 km/h in " << t30 << " s\n";
    if (n == 1) {
      EXPECT_LE(t30, 4.2f);
    }
    EXPECT_LT(t30, previous) << "more power in the garage, quicker off the mark";
    EXPECT_GT(t30, 2.5f);
    previous = t30;
    v.throttleInput = 0;
    v.brakeInput = 1;
    seconds(3);
    v.brakeInput = 0;

    // Full right lock at walking pace; kerb to kerb is the outer front tyre's track.
    v.steerInput = 1;
    float turned = 0, last = yawOf(v.transform().forward());
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (int i = 0; i < 20000 && turned < 720; ++i) {
      v.throttleInput = std::clamp((1.4f - v.speed()) * 0.5f, 0.0f, 1.0f);
      world.frame(0.02);
      const float yaw = yawOf(v.transform().forward());
      turned += engine::math::deltaAngle(last, yaw);
      last = yaw;
      if (turned < 360) continue;
      const engine::Vec3 p = v.wheelSimulation().wheel(0).contactPoint;
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    const float circle = ((maxX - minX) + (maxZ - minZ)) / 2;
    std::cout << "[ measured ] bus " << n << ": kerb-to-kerb circle " << circle << " m\n";
    EXPECT_NEAR(circle, 22, 1.5f);
    world.Destroy(v.gameObject());
    world.frame(0.02);
  }
}

// The real GamePlay scene, level 1 of the free missions.
class BusAtTheWheel : public RealScenesFixture {
 protected:
  void start(int controls = 2, int bus = 1) {
    world.store().SetInt("SelectedMode", 1);
    world.store().SetInt("SelectedBus", bus);
    world.store().SetInt("Controls", controls);
    load("GamePlay");
    world.queuePointer({engine::PointerEvent::Click, world.findPath("Canvas/HUD/ObjectiveDialog/OK"), {0, 0}, {0, 0}});
    world.frame(kDt);
    adapter = world.findObjectOfType<game::VehicleStandardInput>();
    cam = world.findObjectOfType<game::VehicleCameraController>();
    busObj = world.findPath("Cars/Bus" + std::to_string(bus));
    vehicle = busObj->GetComponent<kit::VehicleController>();
  }
  // Degrees between where the camera looks and where the bus points, on the ground.
  float offBehind() const {
    return std::fabs(engine::math::deltaAngle(yawOf(busObj->transform().forward()), yawOf(cam->transform().forward())));
  }
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(s / kDt + 0.5); ++i) world.frame(kDt);
  }
  void pointer(engine::PointerEvent::Type type, const std::string& path) {
    world.queuePointer({type, world.findPath(path), {0, 0}, {0, 0}});
  }
  template <class F>
  float until(F&& done, float limit) {
    float t = 0;
    while (t < limit && !done()) {
      world.frame(kDt);
      t += static_cast<float>(kDt);
    }
    return t;
  }
  game::VehicleStandardInput* adapter = nullptr;
  game::VehicleCameraController* cam = nullptr;
  engine::SceneObject* busObj = nullptr;
  kit::VehicleController* vehicle = nullptr;
};

TEST_F(BusAtTheWheel, EveryInputPathTurnsTheWheelsToFullLockAndBackInAboutAThirdOfASecond) {
  struct Case {
    const char* name;
    int controls;
    std::function<void(bool)> hold;  // right on (true) or let go (false)
  };
  const Case cases[] = {
      {"arrow key", 2,
       [this](bool on) { on ? world.input().keyDown("RightArrow") : world.input().keyUp("RightArrow"); }},
      {"right button", 2,
       [this](bool on) {
         pointer(on ? engine::PointerEvent::Down : engine::PointerEvent::Up, "Canvas/HUD/Racing Controls/Right");
       }},
      {"pad stick", 2,
       [this](bool on) {
         if (on)
           world.input().setAxis("Horizontal", 1);
         else
           world.input().clearAxis("Horizontal");
       }},
      {"on-screen wheel", 1,
       [this](bool on) {
         auto& wheel = *world.findPath("Canvas/HUD/Racing Controls/Steering")->GetComponent<game::SteeringWheel>();
         if (on) {
           wheel.PressEvent();
           wheel.wheelAngle = wheel.maximumSteeringAngle;  // a fast half turn of the finger
         } else {
           wheel.ReleaseEvent();
           wheel.wheelAngle = wheel.maximumSteeringAngle;
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.controls);
    c.hold(true);
    const float toLock = until([&] { return vehicle->steerAmount() >= 0.99f; }, 2);
    seconds(0.5f);
    c.hold(false);
    const float toCentre = until([&] { return std::fabs(vehicle->steerAmount()) <= 0.01f; }, 2);
    std::cout << "[ measured ] " << c.name << ": full lock in " << toLock << " s, centred in " << toCentre << " s\n";
    EXPECT_NEAR(toLock, 0.3f, 0.06f);
    EXPECT_NEAR(toCentre, 0.3f, 0.06f);
    seconds(0.3f);
    EXPECT_NEAR(vehicle->steerAmount(), 0, 0.01f) << "no turning on after the release";
    // A tap of a tenth of a second turns the wheels a little, not a third of the way.
    c.hold(true);
    for (int i = 0; i < 6; ++i) world.frame(kDt);
    c.hold(false);
    world.frame(kDt);
    EXPECT_LT(std::fabs(vehicle->steerAmount()), 0.22f);
    seconds(0.5f);
  }
}

// A player reverses a few metres, stops, maybe stands a while, then pulls away: held from
// standing, or creeping on short taps. The camera may look back while reversing; once the bus
// stands or moves forward with no reverse held it heads back behind, and is behind within a
// second of moving forward at any speed.
TEST_F(BusAtTheWheel, ChaseCameraComesBackBehindAsSoonAsTheBusStopsReversing) {
  struct Case {
    const char* name;
    int bus;
    float stand;  // seconds standing after the reverse
    float tap;    // 0: accelerator held; else held this long in every second
  };
  const Case cases[] = {
      {"stand 1.5 s, pull away held", 1, 1.5f, 0},       {"stand 2 s, creep on taps", 1, 2, 0.25f},
      {"no stand, creep on taps", 1, 0, 0.25f},          {"no stand, pull away held", 4, 0, 0},
      {"double decker stands, then creeps", 4, 1, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(2, c.bus);
    seconds(1);
    ASSERT_LT(offBehind(), 2);
    adapter->SetRaceInput(-1);
    seconds(2);  // a few metres
    ASSERT_GT(offBehind(), 150) << "reversing, the camera looks at the bus's nose";
    adapter->SetRaceInput(0);
    if (c.stand > 0) {
      const float behind = until([&] { return offBehind() < 10; }, 3);
      std::cout << "[ measured ] " << c.name << ": behind " << behind << " s after letting go of reverse\n";
      EXPECT_LT(behind, 1.2f) << "rolling to a stop with no reverse held, the camera goes back behind";
      until([&] { return vehicle->speed() > -0.3f; }, 10);
      seconds(c.stand);
      EXPECT_LT(offBehind(), 5) << "standing, the camera stays behind";
    }
    float t = 0, movedAt = -1, behindAt = -1, worstAfter = 0, top = 0;
    for (; t < 6; t += static_cast<float>(kDt)) {
      adapter->SetRaceInput(c.tap == 0 || std::fmod(t, 1.0f) < c.tap ? 1.0f : 0.0f);
      world.frame(kDt);
      if (movedAt < 0 && vehicle->speed() > 0.1f) movedAt = t;
      if (movedAt >= 0 && behindAt < 0 && offBehind() < 10) behindAt = t;
      if (behindAt >= 0) worstAfter = std::max(worstAfter, offBehind());
      top = std::max(top, vehicle->speed());
    }
    adapter->SetRaceInput(0);
    ASSERT_GE(movedAt, 0);
    ASSERT_GE(behindAt, 0) << "never came back behind";
    std::cout << "[ measured ] " << c.name << ": behind " << behindAt - movedAt << " s after rolling forward (top "
              << top / kKmh << " km/h)\n";
    EXPECT_LE(behindAt - movedAt, 1.0f);
    EXPECT_LT(worstAfter, 15) << "once behind, it stays behind";
  }
}

// Shoved sideways by a knock, or bounced back off a wall, with no reverse held: the bus is
// not going that way, and the camera stays behind it.
TEST_F(BusAtTheWheel, AKnockDoesNotSwingTheChaseCameraRoundTheBus) {
  for (float side : {1.0f, 0.0f}) {
    SCOPED_TRACE(side > 0 ? "shoved sideways" : "bounced back");
    start();
    seconds(1);
    auto& body = *busObj->GetComponent<engine::Rigidbody>();
    const engine::Vec3 f = busObj->transform().forward();
    body.velocity = side > 0 ? engine::Vec3(f.z, 0, -f.x) * 4.0f : f * -4.0f;
    float worst = 0;
    for (int i = 0; i < static_cast<int>(3 / kDt); ++i) {
      world.frame(kDt);
      worst = std::max(worst, offBehind());
    }
    std::cout << "[ measured ] camera at most " << worst << " degrees off behind the bus\n";
    EXPECT_LT(worst, 20);
    EXPECT_LT(offBehind(), 5);
  }
}

// Beside a building or in a narrow street the camera swings past the wall on its way back
// behind after a reverse: it is drawn in and lifted over the bus, never into the roof or the
// wall, and once the way behind is clear it is back at its full distance within a second of
// driving on.
TEST_F(BusAtTheWheel, ChaseCameraStaysAboveTheBusAndOutOfTheWallsAfterReversingBesideThem) {
  struct Wall {
    float across, along;  // centre, in metres right of and ahead of the bus's pivot
    float width, length;
    float turn = 0;  // degrees of yaw from the bus's heading
  };
  struct Case {
    const char* name;
    std::vector<Wall> walls;
    bool clearBehind;  // the way straight behind the bus is open
    bool openSide;     // one side is open to swing round on
  };
  const Case cases[] = {
      {"building on the right", {{2.9f, 0, 1, 60}}, true, true},
      {"building on the left", {{-2.9f, 0, 1, 60}}, true, true},
      {"narrow street", {{2.9f, 0, 1, 60}, {-2.9f, 0, 1, 60}}, true, false},
      {"wall across the road behind", {{0, -11, 30, 1}}, false, false},
      {"reversed up against a wall", {{0, -7.5f, 30, 1}}, false, false},
      {"backed into a building at an angle", {{1.5f, -8.5f, 30, 1, 35}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    const engine::Transform& bus = busObj->transform();
    const engine::Vec3 origin = bus.position();
    engine::Vec3 fwd = bus.forward();
    fwd.y = 0;
    fwd = glm::normalize(fwd);
    const engine::Vec3 right(fwd.z, 0, -fwd.x);
    const float yaw = yawOf(fwd);
    std::string objects;
    for (const Wall& w : c.walls) {
      const engine::Vec3 p = origin + right * w.across + fwd * w.along;
      objects += std::string(objects.empty() ? "" : ",") + R"({"name": "TestWall", "position": [)" +
                 std::to_string(p.x) + ", " + std::to_string(origin.y + 6) + ", " + std::to_string(p.z) +
                 R"(], "rotation": [0, )" + std::to_string(yaw + w.turn) + R"(, 0], "scale": [)" +
                 std::to_string(w.width) + R"(, 12, )" + std::to_string(w.length) +
                 R"(], "components": [{"kind": "BoxCollider"}]})";
    }
    engine::SceneLoader loader(world);
    world.adopt(loader.loadSceneText(R"({"objects": [)" + objects + "]}", "walls.json"));
    const auto& s = cam->smoothFollowSettings;
    float lowest = 1e9f, intoWall = 1e9f, steepest = 0;
    auto watch = [&] {
      const engine::Vec3 p = cam->transform().position();
      steepest = std::max(steepest, std::asin(-cam->transform().forward().y) * engine::math::kRad2Deg);
      lowest = std::min(lowest, p.y - bus.position().y);
      const engine::Vec3 d = p - origin;
      const float x = glm::dot(d, right), z = glm::dot(d, fwd);
      for (const Wall& w : c.walls) {
        // Distance from the camera to the wall's box, on the ground (the walls are 12 m tall).
        const float c = std::cos(w.turn * engine::math::kDeg2Rad), sn = std::sin(w.turn * engine::math::kDeg2Rad);
        const float lx = (x - w.across) * c - (z - w.along) * sn, lz = (x - w.across) * sn + (z - w.along) * c;
        const float dx = std::max(0.0f, std::fabs(lx) - w.width / 2);
        const float dz = std::max(0.0f, std::fabs(lz) - w.length / 2);
        intoWall = std::min(intoWall, std::hypot(dx, dz));
      }
    };
    auto drive = [&](float race, float secs) {
      adapter->SetRaceInput(race);
      for (int i = 0; i < static_cast<int>(secs / kDt + 0.5); ++i) {
        world.frame(kDt);
        watch();
      }
    };
    drive(0, 1);
    drive(-1, 2);
    drive(0, 1.5f);
    drive(1, 0.05f);
    const float rolled = until([&] { return vehicle->speed() > 0.1f; }, 3);
    float t = 0, freeAt = -1;
    for (; t < 3; t += static_cast<float>(kDt)) {
      drive(1, static_cast<float>(kDt));
      engine::Vec3 gap = bus.position() - cam->transform().position();
      gap.y = 0;
      const bool free = glm::length(gap) > s.distance - 0.3f && offBehind() < 10;
      if (free && freeAt < 0) freeAt = t;
      if (!free) freeAt = -1;
    }
    adapter->SetRaceInput(0);
    std::cout << "[ measured ] " << c.name << ": camera at least " << lowest << " m over the bus, " << intoWall
              << " m from a wall, looking down at most " << steepest << " degrees; behind at full distance "
              << rolled + freeAt << " s after driving on\n";
    EXPECT_GT(lowest, s.height - 1) << "the camera never sinks toward the roof";
    EXPECT_LT(steepest, 35) << "drawn in, it still shows the road past the bus, not just its roof";
    EXPECT_GT(intoWall, 0.8f) << "the camera keeps about a metre clear of walls";
    if (c.openSide) {
      EXPECT_GT(intoWall, 2.0f) << "it swings round on the open side";
    }
    if (c.clearBehind) {
      EXPECT_GE(freeAt, 0);
      EXPECT_LE(rolled + freeAt, 1.0f);
    }
  }
}

TEST_F(BusAtTheWheel, ResetStandsABusOnItsSideOnItsWheelsWithTheCameraBehindIt) {
  start();
  adapter->SetRaceInput(-1);
  seconds(3);
  adapter->SetRaceInput(0);
  // Knocked onto its side, the camera swung round in front of it.
  busObj->transform().setEulerAngles({0, 40, 90});
  seconds(1);
  pointer(engine::PointerEvent::Click, "Canvas/HUD/ResetButton");
  world.frame(kDt);
  EXPECT_GT(busObj->transform().up().y, 0.99f);
  EXPECT_LT(offBehind(), 3);
  seconds(2);
  EXPECT_GT(busObj->transform().up().y, 0.99f);
  EXPECT_LT(offBehind(), 3);
}

TEST_F(BusAtTheWheel, TheChosenCameraIsKeptWhenTheLevelStartsAgain) {
  start();
  pointer(engine::PointerEvent::Click, "Canvas/HUD/CameraButton");
  world.frame(kDt);
  ASSERT_EQ(cam->mode, game::VehicleCameraController::Mode::MouseOrbit);
  load("GamePlay");  // a restart, or a fall into the water, loads the level again
  EXPECT_EQ(world.findObjectOfType<game::VehicleCameraController>()->mode,
            game::VehicleCameraController::Mode::MouseOrbit);
  world.input().keyDown("C");
  world.frame(kDt);
  world.input().keyUp("C");
  load("GamePlay");
  EXPECT_EQ(world.findObjectOfType<game::VehicleCameraController>()->mode,
            game::VehicleCameraController::Mode::SmoothFollow);
}

// A wall behind the target: the chase camera stands in front of it, not inside or beyond it.
TEST_F(Handling, ChaseCameraPullsInBeforeAWallComesBetween) {
  struct Case {
    const char* name;
    float wallZ;  // behind the target, which faces +z
    bool pulled;
  };
  const Case cases[] = {
      {"wall close behind", -6, true},
      {"wall just past where the camera would be", -14.3f, true},
      {"wall well clear", -25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string scene = R"({"objects": [
      {"name": "Target", "position": [0, 0, 0]},
      {"name": "Wall", "position": [0, 5, )" +
                              std::to_string(c.wallZ) +
                              R"(], "scale": [30, 10, 1], "components": [{"kind": "BoxCollider"}]},
      {"name": "Cam", "position": [0, 7, -14], "components": [{"kind": "VehicleCameraController", "target": "Target",
        "smoothFollowSettings": {"distance": 14, "height": 7, "viewHeightRatio": 0.75}}]}]})";
    engine::SceneLoader loader(world);
    world.adopt(loader.loadSceneText(scene, "wall.json"));
    for (int i = 0; i < 30; ++i) world.frame(kDt);
    const float camZ = world.findPath("Cam")->transform().position().z;
    if (c.pulled)
      EXPECT_GT(camZ, c.wallZ + 0.5f + 0.4f);  // the wall's near face, and a margin
    else
      EXPECT_NEAR(camZ, -14, 0.05f);
    world.Destroy(*world.findPath("Cam"));
    world.Destroy(*world.findPath("Wall"));
    world.Destroy(*world.findPath("Target"));
    world.frame(kDt);
  }
}

}  // namespace

namespace {
// A car that will not stop (moved along, whatever it meets) runs into the flank of a bus at
// 59 km/h: the bus is shoved, not tipped over.
TEST_F(Handling, ACarRunningIntoItsSideDoesNotRollTheBusOver) {
  for (float carSpeed : {6.0f, 10.0f, 14.0f}) {
    SCOPED_TRACE(carSpeed);
    kit::VehicleController& v = place(1);
    v.throttleInput = 1;
    until([&] { return v.speed() >= 59 * kKmh; }, 30);
    v.throttleInput = 0.5f;
    engine::SceneObject& car = world.createObject("Car");
    car.AddComponent<engine::Rigidbody>().isKinematic = true;
    auto& box = car.AddComponent<engine::BoxCollider>();
    box.size = {4.5f, 1.5f, 1.8f};
    box.center = {0, 0.75f, 0};
    const engine::Vec3 p0 = v.transform().position();
    // Meets the bus's middle when it has driven 30 m on.
    const float meet = 30 / v.speed();
    engine::Vec3 cp = p0 + engine::Vec3(-carSpeed * meet, 0, 30);
    car.transform().setPosition(cp);
    float lowest = 1;
    for (int i = 0; i < 300; ++i) {
      cp.x += carSpeed * 0.02f;
      car.transform().setPosition(cp);
      world.frame(0.02);
      lowest = std::min(lowest, v.transform().up().y);
    }
    EXPECT_GT(lowest, 0.9f);
    EXPECT_GT(v.transform().up().y, 0.99f) << "and it stands on its wheels afterwards";
    world.Destroy(car);
    world.Destroy(v.gameObject());
    world.frame(0.02);
  }
}
}  // namespace

namespace {

// A street lamp clipped at 40 km/h is knocked aside and the bus drives on; a few seconds
// later the lamp stands where it was.
TEST_F(BusAtTheWheel, AStreetLampGivesWayToABusAtFortyAndStandsUpAgain) {
  start();
  engine::SceneObject& lamp = *world.findPath("Environment/Lamps/Lamp_0");
  const engine::Vec3 home = lamp.transform().position();
  auto& body = *busObj->GetComponent<engine::Rigidbody>();
  busObj->transform().setPosition(home + engine::Vec3(0, 0.1f, 30));
  busObj->transform().setEulerAngles({0, 180, 0});
  body.velocity = {0, 0, -40 * kKmh};
  body.angularVelocity = {0, 0, 0};
  adapter->SetRaceInput(0.4f);
  seconds(4.5f);
  EXPECT_GT(glm::distance(lamp.transform().position(), home), 1) << "knocked over";
  EXPECT_GT(vehicle->speed(), 30 * kKmh) << "the bus drove on";
  EXPECT_LT(busObj->transform().position().z, home.z - 20);
  adapter->SetRaceInput(0);
  seconds(6);
  EXPECT_LT(glm::distance(lamp.transform().position(), home), 0.2f);
  EXPECT_GT(lamp.transform().up().y, 0.99f);
}

}  // namespace
namespace {

// Scenery met at 40 km/h: a wall met at a shallow angle (a building's corner clipped) is
// scraped along, a wall met head on bounces the bus back at a third of its speed.
TEST_F(Handling, AGlancingHitScrapesAlongAndAHeadOnHitBouncesBack) {
  struct Case {
    float angle;   // between the bus's heading and the wall
    float lo, hi;  // speed (km/h) 3 s after, along the bus's heading
  };
  const Case cases[] = {
      {15, 25, 40},  // scrapes along, most of the speed kept
      {30, 15, 35},
      {90, -14, -8},  // head on: bounced back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    kit::VehicleController& v = place(1);
    engine::SceneObject& wall = world.createObject("Wall");
    wall.AddComponent<engine::BoxCollider>().size = {1, 6, 60};
    wall.transform().setEulerAngles({0, c.angle, 0});
    wall.transform().setPosition(v.transform().position() + engine::Vec3(0, 3, 20));
    auto& rb = *v.gameObject().GetComponent<engine::Rigidbody>();
    rb.velocity = v.transform().forward() * (40 * kKmh);
    seconds(3);
    const float kmh = v.speed() / kKmh;
    EXPECT_GE(kmh, c.lo);
    EXPECT_LE(kmh, c.hi);
    world.Destroy(wall);
    world.Destroy(v.gameObject());
    world.frame(0.02);
  }
}

}  // namespace

namespace {

// The accelerator held into a wall: met at up to 60° the bus swings round along it and
// drives on; met nearly head on it bumps off and stays stopped against it.
TEST_F(Handling, WithTheAcceleratorHeldAGlancingHitSlidesAlongTheWall) {
  struct Case {
    float kmh, angle;  // approach speed, degrees between the heading and the wall
    float steer;       // held from the start
    bool slides;
  };
  const Case cases[] = {
      {25, 45, 0, true},  {25, 60, 0, true}, {40, 60, 0, true},  // a corner clipped on a turn
      {25, 80, 0, false},                                        // nose into the wall
      {15, 80, 1, true},   // nose into it, steered away along it: pivots off and drives on
      {12, 88, -1, true},  // the other way along it
      {20, 88, 1, true},   // a late turn into a corner building, full lock held
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kmh) + " km/h at " + std::to_string(c.angle) + ", steer " + std::to_string(c.steer));
    kit::VehicleController& v = place(1);
    engine::SceneObject& wall = world.createObject("Wall");
    wall.AddComponent<engine::BoxCollider>().size = {1, 6, 60};
    wall.transform().setEulerAngles({0, c.angle, 0});
    wall.transform().setPosition(v.transform().position() + engine::Vec3(0, 3, 20));
    v.gameObject().GetComponent<engine::Rigidbody>()->velocity = v.transform().forward() * (c.kmh * kKmh);
    // Steered cases: the player meets the wall, then turns the wheel and keeps the
    // accelerator down.
    int metAt = c.steer == 0 ? 0 : -1;
    for (int i = 0; i < 600 && (metAt < 0 || i < metAt + 200); ++i) {
      v.throttleInput = v.speed() < c.kmh * kKmh ? 1.0f : 0.0f;
      if (metAt < 0 && i > 25 && v.speed() < 0.3f * c.kmh * kKmh) metAt = i;
      v.steerInput = metAt >= 0 ? c.steer : 0;
      world.frame(0.02);
    }
    ASSERT_GE(metAt, 0) << "never met the wall";
    const float kmh = v.speed() / kKmh;
    const float heading = yawOf(v.transform().forward());
    std::cout << "[ measured ] " << c.kmh << " km/h at " << c.angle << ", steer " << c.steer << ": " << kmh
              << " km/h, heading " << heading << "\n";
    if (c.slides) {
      EXPECT_GT(kmh, c.kmh * 0.5f) << "driving on";
      const float along = c.steer < 0 ? c.angle - 180 : c.angle;
      if (c.steer == 0) {
        EXPECT_NEAR(heading, along, 5) << "along the wall";
      } else {
        // Still steered, it turns on past the wall's line, away from it.
        EXPECT_LT(std::fabs(v.transform().position().z), 21) << "not through the wall";
        EXPECT_GT(std::fabs(engine::math::deltaAngle(0, heading)), 60) << "off the wall, not nose into it";
      }
    } else {
      EXPECT_LT(std::fabs(kmh), 2);
    }
    world.Destroy(wall);
    world.Destroy(v.gameObject());
    world.frame(0.02);
  }
}

}  // namespace

namespace {

// On a stunt track at over 100 km/h the chase camera keeps its place behind the bus.
TEST_F(BusAtTheWheel, AtOverAHundredOnAStuntTrackTheCameraKeepsUp) {
  world.store().SetInt("SelectedMode", 3);
  world.store().SetInt("CurrentLevel3", 1);
  start();
  adapter->SetRaceInput(1);
  auto& body = *busObj->GetComponent<engine::Rigidbody>();
  body.velocity = busObj->transform().forward() * (105 * kKmh);
  float worst = 0;
  for (int i = 0; i < 60; ++i) {
    world.frame(kDt);
    engine::Vec3 gap = busObj->transform().position() - cam->transform().position();
    gap.y = 0;
    worst = std::max(worst, glm::length(gap));
  }
  std::cout << "[ measured ] " << vehicle->speed() / kKmh << " km/h: camera at most " << worst << " m behind\n";
  EXPECT_GT(vehicle->speed(), 90 * kKmh);
  EXPECT_LE(worst, cam->smoothFollowSettings.distance + 0.1f);
  EXPECT_LT(offBehind(), 5);
}

}  // namespace
