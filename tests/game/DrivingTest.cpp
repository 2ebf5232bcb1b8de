// The town's junctions taken as a player takes them, with the arrow keys on the real
// GamePlay scene: up to speed, the steering key held from where the nose is in the junction
// until the bus points down the new street, then on along it.
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Registry.h"
#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/cameras/VehicleCameraController.h"
#include "game/vehicle/VehicleStandardInput.h"
#include "kit/VehicleController.h"
#include "tests/RealScenesFixture.h"

namespace {

constexpr float kKmh = 1 / 3.6f;
float yawOf(const engine::Vec3& f) { return std::atan2(f.x, f.z) * engine::math::kRad2Deg; }

// Writes down what scenery (buildings, trees, kerb-side props baked into the blocks) the
// bus touches.
class SceneryHits : public engine::Component {
 public:
  void OnCollisionEnter(engine::Collision& c) override {
    if (c.rigidbody() == nullptr) hits.push_back(c.gameObject().path());
  }
  std::vector<std::string> hits;
};

class Junctions : public RealScenesFixture {
 protected:
  void play(int level) {
    world.store().SetInt("SelectedMode", 1);
    world.store().SetInt("CurrentLevel1", level);
    world.store().SetInt("SelectedBus", 1);
    world.store().SetInt("Controls", 2);
    load("GamePlay");
    world.queuePointer({engine::PointerEvent::Click, world.findPath("Canvas/HUD/ObjectiveDialog/OK"), {0, 0}, {0, 0}});
    world.frame(kDt);
    bus = world.findPath("Cars/Bus1");
    v = bus->GetComponent<kit::VehicleController>();
    pedal = world.findObjectOfType<game::VehicleStandardInput>();
    auto& r = engine::Registry::instance();
    if (r.find("TestSceneryHits") == nullptr) r.add<SceneryHits>("TestSceneryHits");
    hits = &bus->AddComponent<SceneryHits>();
  }
  // One frame with the accelerator pressed below `kmh` and let go above it.
  void drive(float kmh) {
    pedal->SetRaceInput(v->speed() < kmh * kKmh ? 1.0f : 0.0f);
    world.frame(kDt);
  }
  engine::Vec3 at() const { return bus->transform().position(); }
  float heading() const { return yawOf(bus->transform().forward()); }
  // Up the street to `turnZ` at `kmh`, then the key held until the bus points within 8° of
  // `street` (a player lets go when it looks straight), then 4 s on along it.
  void takeJunction(float kmh, float turnZ, const char* key, float street) {
    for (int i = 0; i < 6000 && at().z < turnZ; ++i) drive(kmh);
    world.input().keyDown(key);
    for (int i = 0; i < 400 && std::fabs(engine::math::deltaAngle(heading(), street)) > 8; ++i) {
      drive(kmh);
      held += static_cast<float>(kDt);
    }
    world.input().keyUp(key);
    for (int i = 0; i < 240; ++i) drive(kmh);
  }
  engine::SceneObject* bus = nullptr;
  kit::VehicleController* v = nullptr;
  game::VehicleStandardInput* pedal = nullptr;
  SceneryHits* hits = nullptr;
  float held = 0;
};

// Level 4 (the hotel): north on column E, left at the first junction (160, -60) into row 3,
// west-bound, whose carriageway spans z -66 … -54. The hotel's entrance bay is on the right.
TEST_F(Junctions, TheHotelLevelsLeftTurnIsTakenAtTwentyThreeWithAHeldKey) {
  for (float turnZ : {-72.0f, -68.0f}) {  // the nose just in the junction, and 4 m further
    SCOPED_TRACE(turnZ);
    play(4);
    takeJunction(23, turnZ, "LeftArrow", -90);
    std::cout << "[ measured ] left from " << turnZ << ": key held " << held << " s\n";
    held = 0;
    EXPECT_LT(at().x, 140) << "driven on down row 3";
    EXPECT_GT(at().z, -65.5f);
    EXPECT_LT(at().z, -53.5f) << "on the carriageway, not on the pavement or in a building";
    EXPECT_GT(v->speed(), 18 * kKmh);
    EXPECT_LT(std::fabs(engine::math::deltaAngle(heading(), -90)), 12);
    EXPECT_TRUE(hits->hits.empty()) << hits->hits.front();
  }
}

// Level 2: north on column A, right at (-300, -60) into row 3, east-bound (the gate 21.5 m
// on); the building on the far corner stands behind the pavement at z -49.5.
TEST_F(Junctions, LevelTwosRightTurnEndsOnTheRoadNotAgainstTheCornerBuilding) {
  for (float kmh : {12.0f, 18.0f}) {
    SCOPED_TRACE(kmh);
    play(2);
    takeJunction(kmh, -70, "RightArrow", 90);
    EXPECT_GT(at().x, -285) << "on along row 3";
    EXPECT_GT(at().z, -65.5f);
    EXPECT_LT(at().z, -53.5f);
    EXPECT_GT(v->speed(), (kmh - 4) * kKmh);
    EXPECT_TRUE(hits->hits.empty()) << hits->hits.front();
  }
}

}  // namespace

namespace {

// A keyboard player's lane change on a straight street: a tap one way, a tap back, then only
// the accelerator. The bus must end up pointing down the street again, not creep at a few
// degrees onto the pavement.
TEST_F(Junctions, AfterATapAndATapBackTheBusHoldsTheStreet) {
  struct Taps {
    const char* first;
    float firstHold;
    const char* second;
    float secondHold;
  };
  for (const Taps& t : std::vector<Taps>{{"LeftArrow", 0.25f, "RightArrow", 0.15f},
                                         {"RightArrow", 0.15f, "LeftArrow", 0.3f},
                                         {"LeftArrow", 0.2f, nullptr, 0}}) {
    SCOPED_TRACE(std::string(t.first) + " " + std::to_string(t.firstHold));
    play(2);
    const float startX = at().x;
    std::cout << "[ measured ] start " << at().x << " " << at().z << " heading " << heading() << "\n";
    for (int i = 0; i < 600 && v->speed() < 28 * kKmh; ++i) drive(30);
    auto hold = [&](const char* key, float seconds) {
      if (key == nullptr) return;
      world.input().keyDown(key);
      for (float s = 0; s < seconds; s += static_cast<float>(kDt)) drive(30);
      world.input().keyUp(key);
    };
    hold(t.first, t.firstHold);
    for (int i = 0; i < 20; ++i) drive(30);
    hold(t.second, t.secondHold);
    for (int i = 0; i < 90; ++i) drive(30);
    const float settledX = at().x;
    for (int i = 0; i < 180; ++i) drive(30);
    const float err = engine::math::deltaAngle(heading(), 0);
    const float yawRate = bus->GetComponent<engine::Rigidbody>()->angularVelocity.y * engine::math::kRad2Deg;
    std::cout << "[ measured ] heading error " << err << " deg, yaw " << yawRate << " deg/s, creep "
              << at().x - settledX << " m in 3 s, off the start line " << at().x - startX << " m, at z " << at().z
              << "\n";
    EXPECT_LT(std::fabs(err), 1.0f) << "points down the street";
    EXPECT_LT(std::fabs(at().x - settledX), 0.6f) << "does not creep across the street";
    EXPECT_TRUE(hits->hits.empty()) << hits->hits.front();
  }
}

}  // namespace

namespace {

// The second view (the orbit the player turns by dragging): after level 2's right turn at
// A3, with the view not touched, it comes round behind the bus so the road ahead shows; a
// view just turned while the bus stands stays where the player put it for a while.
TEST_F(Junctions, TheOrbitViewComesBackBehindTheBusAfterATurn) {
  play(2);
  auto* cam = world.findObjectOfType<game::VehicleCameraController>();
  world.queuePointer({engine::PointerEvent::Click, world.findPath("Canvas/HUD/CameraButton"), {0, 0}, {0, 0}});
  world.frame(kDt);
  ASSERT_EQ(cam->mode, game::VehicleCameraController::Mode::MouseOrbit);
  auto offBehind = [&] { return std::fabs(engine::math::deltaAngle(heading(), yawOf(cam->transform().forward()))); };
  // Standing, the player looks round to the side, and the view stays there.
  cam->isdragging(true);
  world.input().setAxis("Mouse X", -9);  // 45 degrees a frame to the left at horizontalSpeed 5
  for (int i = 0; i < 2; ++i) world.frame(kDt);
  world.input().setAxis("Mouse X", 0);
  cam->isdragging(false);
  for (int i = 0; i < 120; ++i) world.frame(kDt);
  EXPECT_GT(offBehind(), 80) << "a view just turned while the bus stands is left alone";

  takeJunction(15, -70, "RightArrow", 90);
  for (int i = 0; i < 60; ++i) drive(15);
  std::cout << "[ measured ] orbit view " << offBehind() << " deg off behind the bus 5 s after the turn\n";
  EXPECT_LT(offBehind(), 15) << "the road ahead is in view again";
}

}  // namespace

namespace {

// Level 2's right turn at A3 begun late, the nose already over the far kerb: the bus runs
// nose first into the corner building. With the key still held and the accelerator down it
// swings off the wall and on into row 3, rather than standing until the player reverses.
TEST_F(Junctions, ALateRightTurnIntoTheCornerBuildingPivotsOffItWithTheKeyHeld) {
  struct Case {
    float turnZ, kmh;
  };
  // From -60 the nose is over the far kerb when the key goes down (on the old handling the
  // bus stood against the building at about 40 degrees); from -62 it just clears the corner.
  for (const Case& c : {Case{-60, 12}, Case{-60, 16}, Case{-62, 20}}) {
    SCOPED_TRACE(std::to_string(c.turnZ) + " at " + std::to_string(c.kmh));
    play(2);
    takeJunction(c.kmh, c.turnZ, "RightArrow", 90);
    std::cout << "[ measured ] late right from " << c.turnZ << " at " << c.kmh << ": key held " << held << " s, at "
              << at().x << " " << at().z << ", heading " << heading() << ", " << v->speed() / kKmh << " km/h\n";
    held = 0;
    EXPECT_GT(at().x, -285) << "on along row 3";
    EXPECT_GT(at().z, -65.5f);
    EXPECT_LT(at().z, -53.5f);
    EXPECT_GT(v->speed(), (c.kmh - 4) * kKmh);
  }
}

}  // namespace
