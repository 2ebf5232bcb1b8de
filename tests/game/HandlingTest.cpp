// The garage's buses as a player drives them: how quickly the wheels answer the steering,
// how tight they turn at walking pace and how briskly they pull away.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/SceneLoader.h"
#include "engine/SettingsStore.h"
#include "engine/physics/Rigidbody.h"
#include "kit/VehicleController.h"
#include "tests/RealScenesFixture.h"

namespace {

constexpr float kKmh = 1 / 3.6f;

// One garage bus on open flat ground.
class Handling : public RealScenesFixture {
 protected:
  kit::VehicleController& place(int n) {
    const std::string name = "Bus" + std::to_string(n);
    const std::string scene = R"({"objects": [
      {"name": "Ground", "components": [{"kind": "GroundCollider"}]},
      {"name": "Canvas", "components": [{"kind": "Canvas"}], "children": [{"name": "HUD", "children": [
        {"name": "NitroBar", "components": [{"kind": "Image"}]}]}]},
      {"name": ")" + name + R"(", "prefab": "prefabs/buses/)" + name + R"(.json", "active": true}]})";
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
  static float yawOf(const engine::Transform& t) {
    return std::atan2(t.forward().x, t.forward().z) * engine::math::kRad2Deg;
  }
};

TEST_F(Handling, Measure) {
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    kit::VehicleController& v = place(n);
    v.throttleInput = 1;
    const float t30 = until([&] { return v.speed() >= 30 * kKmh; }, 20);
    std::cout << "[ measured ] bus " << n << " 0-30 km/h " << t30 << " s\n";
    v.throttleInput = 0;
    v.brakeInput = 1;
    seconds(3);
    v.brakeInput = 0;
    // walking pace circle
    v.steerInput = 1;
    float turned = 0, last = yawOf(v.transform());
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (int i = 0; i < 20000 && turned < 720; ++i) {
      v.throttleInput = std::clamp((1.4f - v.speed()) * 0.5f, 0.0f, 1.0f);
      world.frame(0.02);
      const float yaw = yawOf(v.transform());
      turned += engine::math::deltaAngle(last, yaw);
      last = yaw;
      if (turned < 360) continue;
      const engine::WheelState& w = v.wheelSimulation().wheel(0);  // front left: the outer wheel of a right turn
      const engine::Vec3 p = w.contactPoint;
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    std::cout << "[ measured ] bus " << n << " kerb-to-kerb " << ((maxX - minX) + (maxZ - minZ)) / 2 << " m, turned "
              << turned << "\n";
    v.steerInput = 0;
    // yaw-rate response at 30 km/h
    v.throttleInput = 1;
    until([&] { return v.speed() >= 30 * kKmh; }, 20);
    v.throttleInput = 0.3f;
    seconds(1);
    auto rate = [&] {
      return v.gameObject().GetComponent<engine::Rigidbody>()->angularVelocity.y * engine::math::kRad2Deg;
    };
    v.steerInput = 1;
    std::vector<float> r;
    for (int i = 0; i < 75; ++i) {
      world.frame(0.02);
      r.push_back(rate());
    }
    v.steerInput = 0;
    for (int i = 0; i < 75; ++i) {
      world.frame(0.02);
      r.push_back(rate());
    }
    std::cout << "[ measured ] bus " << n << " yaw rate (deg/s) every 0.1 s:";
    for (std::size_t i = 4; i < r.size(); i += 5) std::cout << " " << static_cast<int>(r[i]);
    std::cout << "\n";
    world.Destroy(v.gameObject());
    world.frame(0.02);
  }
}

}  // namespace

#include "game/cameras/VehicleCameraController.h"
#include "game/vehicle/VehicleStandardInput.h"
namespace {
class ChaseCamera : public RealScenesFixture {
 protected:
  void start(int mode, int bus = 1) {
    world.store().SetInt("SelectedMode", mode);
    world.store().SetInt("SelectedBus", bus);
    load("GamePlay");
    world.queuePointer({engine::PointerEvent::Click, world.findPath("Canvas/HUD/ObjectiveDialog/OK"), {0, 0}, {0, 0}});
    world.frame(kDt);
    adapter = world.findObjectOfType<game::VehicleStandardInput>();
    cam = world.findObjectOfType<game::VehicleCameraController>();
    busT = &world.findPath("Cars/Bus" + std::to_string(bus))->transform();
  }
  // Degrees between where the camera looks and where the bus points, on the ground.
  float offBehind() {
    const engine::Vec3 c = cam->transform().forward(), b = busT->forward();
    return engine::math::deltaAngle(std::atan2(b.x, b.z) * engine::math::kRad2Deg,
                                    std::atan2(c.x, c.z) * engine::math::kRad2Deg);
  }
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(s / kDt + 0.5); ++i) world.frame(kDt);
  }
  game::VehicleStandardInput* adapter = nullptr;
  game::VehicleCameraController* cam = nullptr;
  engine::Transform* busT = nullptr;
};

TEST_F(ChaseCamera, Measure) {
  start(1);
  seconds(1);
  std::cout << "start off " << offBehind() << "\n";
  adapter->SetRaceInput(-1);
  seconds(3);
  std::cout << "after reverse off " << offBehind() << " speed " << world.store().GetFloat("BusSpeed") << "\n";
  adapter->SetRaceInput(1);
  for (int i = 0; i < 30; ++i) {
    seconds(0.1f);
    std::cout << " " << static_cast<int>(offBehind()) << "/" << world.store().GetFloat("BusSpeed");
  }
  std::cout << "\n";
}
}  // namespace
namespace {
TEST_F(ChaseCamera, MeasureCam) {
  start(1);
  seconds(1);
  cam->CameraButtonClicked();
  seconds(2);
  std::cout << "orbit off " << offBehind() << "\n";
  cam->CameraButtonClicked();
  for (int i = 0; i < 20; ++i) {
    seconds(0.1f);
    std::cout << " " << static_cast<int>(offBehind());
  }
  std::cout << "\n";
  adapter->SetRaceInput(1);
  for (int i = 0; i < 20; ++i) {
    seconds(0.1f);
    std::cout << " " << static_cast<int>(offBehind());
  }
  std::cout << "\n";
}
}  // namespace
