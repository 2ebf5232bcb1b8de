#include "engine/Looks.h"
#include "engine/SettingsStore.h"
#include "engine/UI.h"
#include "engine/UILayout.h"
#include "engine/physics/Rigidbody.h"
#include "game/missions/CheckPointScript.h"
#include "game/vehicle/PlayerControl.h"
#include "game/vehicle/SpeedMeter.h"
#include "game/vehicle/TimeLord.h"
#include "game/vehicle/VehicleStandardInput.h"
#include "kit/DemoCar.h"
#include "kit/VehicleController.h"
#include "tests/game/GamePlayFixture.h"

namespace {

using game::VehicleStandardInput;

// Speed is signed, and the same pedal ends up as throttle or brake depending on it. With the
// reverse pedal at 1, speed 5 gives throttle 0 and brake 1, while standing still gives throttle -1
// and brake 0.
TEST(ForwardReverse, OnePedalDrivesBrakesOrReversesBySpeed) {
  struct Case {
    float speed, forward, reverse, throttle, brake;
  } cases[] = {
      {0, 0, 1, -1, 0},     // standing, brake pedal: reverse
      {5, 0, 1, 0, 1},      // moving forward, brake pedal: brake
      {-3, 1, 0, 0, 1},     // rolling back, accelerator: brake first
      {-0.1f, 1, 0, 1, 0},  // rolled back to the dead zone: drive
      {0.1f, 1, 0, 1, 0},   // exactly at the dead zone: the accelerator rule drives
      {0, 0.05f, 0, 0, 0},  // a touch inside the dead zone does nothing
      {8, 0.5f, 0, 0.5f, 0},
  };
  for (const auto& c : cases) {
    const auto p = VehicleStandardInput::forwardReverse(c.speed, c.forward, c.reverse);
    EXPECT_FLOAT_EQ(p.throttle, c.throttle) << c.speed << " " << c.forward << " " << c.reverse;
    EXPECT_FLOAT_EQ(p.brake, c.brake) << c.speed << " " << c.forward << " " << c.reverse;
  }
}

class Driving : public GamePlayFixture {
 protected:
  // The mode is stored first so that the scene finds it while loading. Both pointers belong to the
  // loaded scene, so they are looked up afterwards and would have to be fetched again after
  // another load.
  void start(int mode = 1) {
    world.store().SetInt("SelectedMode", mode);
    load();
    adapter = world.findObjectOfType<VehicleStandardInput>();
    bus = world.findPath("Cars/Bus1")->GetComponent<kit::VehicleController>();
    ASSERT_NE(adapter, nullptr);
    ASSERT_NE(bus, nullptr);
  }
  // Three frames make 0.05 s of game time. Input reaches the bus on a physics step, and a single
  // frame need not contain one.
  void step() {
    for (int i = 0; i < 3; ++i) world.frame(1.0 / 60);
  }
  VehicleStandardInput* adapter = nullptr;
  kit::VehicleController* bus = nullptr;
};

TEST_F(Driving, PedalsAndSteeringReachTheBusOnThePhysicsStep) {
  start();
  adapter->SetRaceInput(1);
  adapter->SetSteerInput(2.5f);  // clamped when used
  step();
  EXPECT_FLOAT_EQ(bus->throttleInput, 1);
  EXPECT_FLOAT_EQ(bus->steerInput, 1);
  EXPECT_FLOAT_EQ(bus->handbrakeInput, 0);
  // After the finish the bus is held on full left lock with the handbrake on.
  game::CheckPointScript::isOver = true;
  step();
  EXPECT_FLOAT_EQ(bus->steerInput, -1);
  EXPECT_FLOAT_EQ(bus->handbrakeInput, 1);
  // The flag is static, so leaving it true would hold the bus on the handbrake in later tests as
  // well.
  game::CheckPointScript::isOver = false;
}

TEST_F(Driving, TiltSteersUntilAButtonTakesOver) {
  start();
  world.input().acceleration = {1.3f, 0, -1};
  adapter->SetTilt();
  // The reading changes after SetTilt(), and the new 0.4 is expected as it stands. Tilt is
  // therefore sampled while stepping and is not measured from the 1.3 that was present at the
  // switch.
  world.input().acceleration = {0.4f, 0, -1};
  step();
  EXPECT_FLOAT_EQ(adapter->steerInput(), 0.4f);
  world.input().acceleration = {1.3f, 0, -1};
  step();
  EXPECT_FLOAT_EQ(bus->steerInput, 1);  // clamped
  // A button press ends tilt steering for good: the tilt of 0.2 set next must not replace the -1.
  adapter->SetSteerInput(-1);
  world.input().acceleration = {0.2f, 0, -1};
  step();
  EXPECT_FALSE(VehicleStandardInput::istilt);
  EXPECT_FLOAT_EQ(bus->steerInput, -1);
}

TEST_F(Driving, RearLightsShowWhileReversingAndArcadeBrakesWithDrag) {
  start(3);
  auto flare = [&](const char* path) { return world.findPath(path)->GetComponent<engine::LensFlare>()->enabled(); };
  auto& body = *world.findPath("Cars/Bus1")->GetComponent<engine::Rigidbody>();
  // No frame runs from here on, so the lights and the drag have to change inside the calls
  // themselves.
  adapter->SetRaceInput(-0.5f);
  EXPECT_TRUE(flare("Cars/Bus1/body/BackLightFlare"));
  EXPECT_TRUE(flare("Cars/Bus1/body/BackLightFlare/BackLightFlareRight"));
  adapter->brakedown();
  EXPECT_FLOAT_EQ(body.drag, 50);
  EXPECT_TRUE(flare("Cars/Bus1/body/BackLightFlare"));  // the brake leaves the lights alone
  // Letting go of the pedal must undo both effects. A drag left at 50 would go on holding the bus
  // back.
  adapter->SetRaceInput(0);
  EXPECT_FLOAT_EQ(body.drag, 0);
  EXPECT_FALSE(flare("Cars/Bus1/body/BackLightFlare"));
}

TEST_F(Driving, SpeedometerShowsThreeTimesTheStoredSpeed) {
  start();
  struct Case {
    float stored;
    const char* text;
    float needle;
  } cases[] = {
      {-4, "12", -9.6f},      // reversing reads as a positive speed
      {3.33f, "9", -7.992f},  // 9.99 is cut to 9
      {50, "150", -120},      // the needle is not limited
  };
  auto* meter = world.findObjectOfType<game::SpeedMeter>();
  ASSERT_NE(meter, nullptr);
  for (const auto& c : cases) {
    world.store().SetFloat("BusSpeed", c.stored);
    meter->Update();
    EXPECT_EQ(meter->busSpeedText->text, c.text);
    const float z = meter->needle->localEulerAngles().z;
    EXPECT_NEAR(z > 180 ? z - 360 : z, c.needle, 0.01f) << c.stored;
  }
}

TEST_F(Driving, RewindPlaysEveryFifthSampleNewestFirst) {
  start();
  engine::SceneObject& busObj = *world.findPath("Cars/Bus1");
  auto& lord = world.createObject("Rewind").AddComponent<game::TimeLord>();
  lord.target = &busObj;
  // The x coordinate numbers the samples from 1, the oldest, to 12, the newest, so the position of
  // the bus tells which sample is being played.
  for (int i = 1; i <= 12; ++i) lord.targetMovements.push_back({static_cast<float>(i), 0.5f, 0});
  lord.targetrotation.assign(12, {0, 0, 0});
  const auto mark = engine::Log::written();
  // Recording time used up: the rewind starts in this frame.
  lord.elaspedTime = lord.timeRecordAmount + 1;
  lord.RecordTargetsMovementForSeconds(busObj, lord.timeRecordAmount);
  std::vector<float> shown;
  for (int f = 0; f < 6; ++f) {
    // The position is noted before the frame runs, so shown[0] is what the call above set by
    // itself.
    shown.push_back(busObj.transform().position().x);
    world.frame(1.0 / 60);
  }
  // The rewind goes back five samples a frame: 12, 7, 2. Another step would lie before the first
  // sample, so it ends there, with both lists emptied and the body handed back to physics.
  EXPECT_EQ(shown[0], 12);
  EXPECT_EQ(shown[1], 7);
  EXPECT_EQ(shown[2], 2);
  EXPECT_TRUE(lord.targetMovements.empty());
  EXPECT_TRUE(lord.targetrotation.empty());
  EXPECT_FALSE(busObj.GetComponent<engine::Rigidbody>()->isKinematic);
  EXPECT_TRUE(logged(mark, "Index :5 X pos 7"));
}

TEST_F(Driving, SteeringWheelClampsAndSpringsBack) {
  world.store().SetInt("Controls", 1);
  start();
  world.queuePointer({engine::PointerEvent::Click, world.findPath("Canvas/HUD/ObjectiveDialog/OK"), {0, 0}, {0, 0}});
  world.frame(1.0 / 60);
  auto& wheel = *world.findPath("Canvas/HUD/Racing Controls/Steering")->GetComponent<game::SteeringWheel>();
  engine::Vec2 centre{0, 0};
  // The pointer offsets below are relative to the wheel's centre on the screen, which comes from
  // the layout and not from the wheel's transform.
  for (const auto& e : engine::ui::layout(world, world.screenSize))
    if (e.object == &wheel.gameObject()) centre = e.rect.center();
  world.input().mousePosition = centre + engine::Vec2(100, 0);  // 90 degrees from up
  wheel.PressEvent();
  // The quarter turn would bring 195 to about 284, so the expected 200 can only come from the
  // limit.
  wheel.wheelAngle = 195;
  world.input().mousePosition = centre + engine::Vec2(1, -100);  // a quarter turn clockwise, still right of centre
  wheel.DragEvent();
  EXPECT_FLOAT_EQ(wheel.wheelAngle, 200);
  // So near the centre a tiny movement would swing the angle wildly, so the drag is ignored and
  // the wheel keeps its 200.
  world.input().mousePosition = centre + engine::Vec2(5, 5);  // within 20 px of the centre
  wheel.DragEvent();
  EXPECT_FLOAT_EQ(wheel.wheelAngle, 200);
  wheel.ReleaseEvent();
  wheel.wheelAngle = 100;
  // 31 frames are a little over half a second, so the wheel has to spring back from 100 at roughly
  // 194 degrees a second or faster.
  for (int i = 0; i < 31; ++i) world.frame(1.0 / 60);
  EXPECT_FLOAT_EQ(wheel.wheelAngle, 0);
  EXPECT_FLOAT_EQ(adapter->steerInput(), 0);
}

// A phone's browser resizes the page under a level (its toolbar hiding, full screen, a turn to
// portrait and back): the wheel turns about where it is drawn now, not where it was at the start.
TEST_F(Driving, SteeringWheelTurnsAboutItsCentreAfterTheScreenChangesSize) {
  world.store().SetInt("Controls", 1);
  start();
  world.queuePointer({engine::PointerEvent::Click, world.findPath("Canvas/HUD/ObjectiveDialog/OK"), {0, 0}, {0, 0}});
  world.frame(1.0 / 60);
  world.screenSize = {world.screenSize.x * 0.6f, world.screenSize.y * 0.55f};
  world.frame(1.0 / 60);
  auto& wheel = *world.findPath("Canvas/HUD/Racing Controls/Steering")->GetComponent<game::SteeringWheel>();
  engine::Vec2 centre{0, 0};
  for (const auto& e : engine::ui::layout(world, world.screenSize))
    if (e.object == &wheel.gameObject()) centre = e.rect.center();
  world.input().mousePosition = centre + engine::Vec2(0, 60);  // the top of the rim
  wheel.PressEvent();
  world.input().mousePosition = centre + engine::Vec2(60, 0);  // a quarter turn clockwise
  wheel.DragEvent();
  EXPECT_NEAR(wheel.wheelAngle, 90, 0.01);
  wheel.ReleaseEvent();
}

}  // namespace

namespace {

TEST_F(Driving, DemoCarTakesTheKeyboardAxesAsTurnAndAcceleration) {
  start();
  engine::SceneObject& car = world.createObject("DemoCar");
  auto& demo = car.AddComponent<kit::DemoCar>();
  car.AddComponent<game::PlayerControl>();
  // The two axes get different sizes and signs, so that swapping them or losing a sign would show.
  world.input().setAxis("Vertical", 0.75f);
  world.input().setAxis("Horizontal", -0.5f);
  world.frame(1.0 / 60);
  EXPECT_FLOAT_EQ(demo.control.x, -0.5f);
  EXPECT_FLOAT_EQ(demo.control.y, 0.75f);
  // The bus is not touched by it.
  EXPECT_FLOAT_EQ(bus->throttleInput, 0);
}

}  // namespace
