// The bus a player drives is the bus the garage showed, and it looks driven: rolling and
// steering wheels, lit brake lamps, a body that leans out of a turn.
#include <glm/gtc/quaternion.hpp>
#include <set>

#include "engine/Looks.h"
#include "engine/SettingsStore.h"
#include "game/vehicle/VehicleStandardInput.h"
#include "kit/VehicleController.h"
#include "kit/VehicleVisuals.h"
#include "tests/game/GamePlayFixture.h"

namespace {

struct Look {
  std::string mesh;
  std::vector<engine::Material> materials;
  std::vector<std::string> wheels;
};

// Looks at direct children only and skips those without a renderer. Wheel names keep the child
// order, so comparing two looks also compares that order.
Look lookOf(engine::SceneObject& model) {
  Look l;
  for (engine::Transform* ch : model.transform().children()) {
    auto* mr = ch->gameObject().GetComponent<engine::MeshRenderer>();
    if (!mr) continue;
    if (ch->gameObject().name == "Body") {
      l.mesh = mr->mesh.value;
      l.materials = mr->materials;
    } else {
      l.wheels.push_back(ch->gameObject().name);
    }
  }
  return l;
}

TEST_F(GamePlayFixture, EachBusDrivenLooksAsTheGarageShowedIt) {
  load("BusSelection");
  // Each look holds copies of names and materials, so it stays usable after the garage scene has
  // been replaced by the level.
  std::vector<Look> garage;
  for (int n = 1; n <= 4; ++n)
    garage.push_back(lookOf(*world.findPath("Buses/Bay" + std::to_string(n) + "/Bus" + std::to_string(n))));
  std::set<std::string> meshes;
  for (int n = 1; n <= 4; ++n) {
    world.store().SetInt("SelectedBus", n);
    load("GamePlay");
    engine::SceneObject* driven = world.findPath("Cars/Bus" + std::to_string(n));
    ASSERT_TRUE(driven && driven->activeInHierarchy()) << "bus " << n;
    const Look look = lookOf(*world.findPath("Cars/Bus" + std::to_string(n) + "/Model"));
    // Buses are numbered from 1 and the vector from 0: bus 3 is compared with garage[2].
    const Look& shown = garage[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(look.mesh, shown.mesh) << "bus " << n;
    EXPECT_EQ(look.materials, shown.materials) << "bus " << n << ": the colours chosen are the colours driven";
    EXPECT_EQ(look.wheels, shown.wheels) << "bus " << n;
    // The per-bus checks would also pass if every bay showed the same model; the set makes such a
    // repeat visible.
    meshes.insert(look.mesh);
  }
  EXPECT_EQ(meshes.size(), 4u) << "four distinct models";
}

class BusLook : public GamePlayFixture {
 protected:
  // The base set-up has to come first, as load() needs its world. The pointers kept here belong to
  // the loaded scene, so a test that loads again must fetch them anew.
  void SetUp() override {
    GamePlayFixture::SetUp();
    load();
    adapter = world.findObjectOfType<game::VehicleStandardInput>();
    bus = world.findPath("Cars/Bus1");
    visuals = bus->GetComponent<kit::VehicleVisuals>();
    ASSERT_TRUE(adapter && visuals);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kDt);
  }
  engine::Quat local(const std::string& path) { return world.findPath("Cars/Bus1/" + path)->transform().localRotation; }
  game::VehicleStandardInput* adapter = nullptr;
  engine::SceneObject* bus = nullptr;
  kit::VehicleVisuals* visuals = nullptr;
};

TEST_F(BusLook, WheelsRollWithTheSpeedAndTheFrontPairSteers) {
  adapter->SetRaceInput(1);
  frames(180);
  const float speed = bus->GetComponent<kit::VehicleController>()->speed();
  ASSERT_GT(speed, 2.0f);
  // The remainder below allows for an angle that wraps at a full turn: from 6.2 to 0.1 the plain
  // difference is -6.1, which becomes about 0.18.
  const float before = visuals->spin();
  frames(1);
  // One frame's roll is the distance covered over the radius.
  EXPECT_NEAR(std::remainder(visuals->spin() - before, 2 * engine::math::kPi), speed * kDt / 0.5f, 0.02f);

  adapter->SetSteerInput(1);
  frames(30);
  // The axle, which rolling leaves alone: turned for a right turn at the front only.
  const engine::Vec3 front = local("Model/WheelFR") * engine::Vec3(1, 0, 0);
  const engine::Vec3 rear = local("Model/WheelRR") * engine::Vec3(1, 0, 0);
  // A pure yaw by angle a takes the axle to z = -sin(a), so -0.1 asks for a steer of nearly 6
  // degrees.
  EXPECT_LT(front.z, -0.1f) << "the front wheel points into a right turn";
  EXPECT_NEAR(rear.z, 0.0f, 1e-3f) << "the rear wheels only roll";
  const engine::Vec3 up = local("Model/Body") * engine::Vec3(0, 1, 0);
  EXPECT_LT(up.x, -0.005f) << "the body leans out of the turn, to the left";
  // The height of the tilted up vector is the cosine of the tilt, so this caps the lean at 4
  // degrees in whatever direction.
  EXPECT_GT(up.y, std::cos(4 * engine::math::kDeg2Rad)) << "but only a little";
}

TEST_F(BusLook, TailLampsAreRedAndBrightenUnderTheBrake) {
  auto* body = world.findPath("Cars/Bus1/Model/Body")->GetComponent<engine::MeshRenderer>();
  // Held by reference so that later reads see the live material, while dim below is a copy of the
  // unbraked glow to compare with.
  const auto& lamp = body->materials[4];
  frames(2);
  EXPECT_GT(lamp.color.r, 0.4f);
  EXPECT_LT(lamp.color.g, 0.2f) << "red, not the headlamps' cream";
  EXPECT_FALSE(visuals->braking());
  const float dim = lamp.emission;
  // The bus is brought up to speed and the throttle released first, so the brake is pressed on a
  // moving bus.
  adapter->SetRaceInput(1);
  frames(60);
  adapter->SetRaceInput(0);
  adapter->brakedown();
  frames(3);
  EXPECT_TRUE(visuals->braking());
  EXPECT_GT(lamp.emission, dim);
  adapter->brakeup();
  frames(3);
  EXPECT_FLOAT_EQ(lamp.emission, dim);
}

}  // namespace
