// Bus stops on a small scene of their own: the bay's bar, the takeover, boarding and the
// hand-back to the next stop. The last stop's ending runs on the real level in scenarios.
#include <gtest/gtest.h>

#include <string>

#include "engine/Animation.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "engine/physics/Rigidbody.h"
#include "engine/world/PathFollower.h"
#include "game/missions/ParkingPositionScript.h"
#include "tests/RealScenesFixture.h"

namespace {

using engine::Vec3;
using game::ParkingPositionScript;

// A bay with its trigger, marker, arrow, camera, waiting passenger, walk and end point.
std::string stop(const std::string& name, bool active, const std::string& next, int x = 10) {
  // The quarter turn gives the bay a heading the buses do not start with, so squaring them up can
  // be seen. It also turns the 3 by 4 trigger, which then reaches 2 m from the centre along x and
  // 1.5 m along z. The passenger waits 2.2 m from the door, and the end point stands at the door.
  return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") + R"(, "position": [)" +
         std::to_string(x) + R"(, 0, 20], "rotation": [0, 90, 0],
    "components": [
      {"kind": "ParkingPositionScript", "parkingImage": "Canvas/Bar", "MainCamera": "Main Camera",
       "ParkingCamera": ")" +
         name + R"(/StopCamera", "OpenGateButton": "Canvas/Door", "FinalPosition": ")" + next + R"("},
      {"kind": "BoxCollider", "isTrigger": true, "size": [3, 4, 4], "center": [0, 2, 0]}],
    "children": [
      {"name": "Marker"},
      {"name": "arrow"},
      {"name": "Characters", "children": [
        {"name": "Passenger", "tag": "passengers", "position": [4, 0, 2], "components": [
          {"kind": "Animator"}, {"kind": "PathFollower", "waypoints": [")" +
         name + R"(/Door"]},
          {"kind": "CapsuleCollider", "isTrigger": true, "radius": 0.3, "height": 1.7, "center": [0, 0.9, 0]},
          {"kind": "Rigidbody", "isKinematic": true, "useGravity": false}]}]},
      {"name": "Door", "position": [1.8, 0, 2]},
      {"name": "EndPoint", "position": [1.8, 1, 2], "components": [{"kind": "PassengerEndPosition"},
        {"kind": "BoxCollider", "isTrigger": true, "size": [0.6, 2, 0.6]}]},
      {"name": "StopCamera", "active": false, "components": [{"kind": "Camera"}]}]})";
}

// Each bus gets its own height, from 1.5 for bus 1 to 4.5 for bus 4, and no gravity to pull it
// down, so a test can tell whether parking kept the height.
std::string bus(int n, bool active) {
  return R"({"name": "Bus)" + std::to_string(n) + R"(", "tag": "Player", "active": )" + (active ? "true" : "false") +
         R"(, "position": [0, )" + std::to_string(0.5 + n) + R"(, 0], "components": [
      {"kind": "Rigidbody", "useGravity": false}, {"kind": "BoxCollider", "size": [1, 1, 1]}]})";
}

// A scene with two chained stops and four buses, of which only the first is active. Stop2 lies at
// x = 60, well away from Stop1 at x = 10, so a bus parked at the first is not in the bay of the
// second. Helpers look objects up by path on each call, because a finished stop is destroyed while
// the test runs.
class PassengerStopsTest : public RealScenesFixture {
 protected:
  void SetUp() override {
    RealScenesFixture::SetUp();
    const std::string scene = R"({"objects": [
      {"name": "Main Camera", "components": [{"kind": "Camera"}]},
      {"name": "Cars", "children": [)" +
                              bus(1, true) + "," + bus(2, false) + "," + bus(3, false) + "," + bus(4, false) + R"(]},
      {"name": "Canvas", "components": [{"kind": "Canvas"}], "children": [
        {"name": "Bar", "active": false, "components": [{"kind": "Image", "fillAmount": 0}]},
        {"name": "Door", "active": false, "components": [{"kind": "Button",
          "onClick": ["Stop1:ParkingPositionScript.DoorOpenButtonClicked"]}]}]},
      )" + stop("Stop1", true, "Stop2") +
                              "," + stop("Stop2", false, "Done", 60) + R"(,
      {"name": "Done", "active": false}]})";
    engine::SceneLoader loader(world);
    world.adopt(loader.loadSceneText(scene, "stops.json"));
    // Set after loading but before the first frame, so that frame has to bring the count back to
    // 0.
    ParkingPositionScript::PassengerCount = 7;  // a count left over from another level
    frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kDt);
  }
  // Adding 0.5 rounds to the nearest frame; without it a quotient of 59.9999 would be cut to 59.
  void seconds(double s) { frames(static_cast<int>(s / kDt + 0.5)); }
  engine::SceneObject& at(const std::string& path) {
    engine::SceneObject* o = world.findPath(path);
    // Throwing makes a wrong path fail the test with its name, where returning a reference through
    // null would be undefined behaviour.
    if (o == nullptr) throw std::runtime_error("no " + path);
    return *o;
  }
  engine::Transform& bus1() { return at("Cars/Bus1").transform(); }
  engine::Image& bar() { return *at("Canvas/Bar").GetComponent<engine::Image>(); }
  ParkingPositionScript& stop1() { return *at("Stop1").GetComponent<ParkingPositionScript>(); }
  // Inside the trigger but 0.5 and 0.3 m off its centre, so that the later move to exactly (10,
  // 20) is visible. The frame lets the overlap be noticed.
  void driveIn() {
    bus1().setPosition({10.5f, 1.5f, 20.3f});
    frames(1);
  }
  void driveOut() {
    bus1().setPosition({0, 1.5f, 0});
    frames(1);
  }
};

TEST_F(PassengerStopsTest, TheBarFillsByGameTimeInTheBayAndLeavingEmptiesAndHidesIt) {
  EXPECT_EQ(ParkingPositionScript::PassengerCount, 0) << "a stop starts its count afresh";
  EXPECT_FALSE(at("Canvas/Bar").activeSelf());
  driveIn();
  EXPECT_TRUE(at("Canvas/Bar").activeSelf());
  // The bar needs one second to fill, so half a second gives about 0.5; the tolerance takes up a
  // few frames of delay.
  seconds(0.5);
  EXPECT_NEAR(bar().fillAmount, 0.5f, 0.05f);
  // A pause holds it.
  world.time().timeScale = 0;
  // Frames keep running here although the time scale is 0, so a bar fed by unscaled time would
  // fill up and fail.
  seconds(1);
  EXPECT_NEAR(bar().fillAmount, 0.5f, 0.05f);
  world.time().timeScale = 1;
  driveOut();
  EXPECT_EQ(bar().fillAmount, 0);
  EXPECT_FALSE(at("Canvas/Bar").activeSelf());
  // Back in, it starts from empty again.
  driveIn();
  seconds(0.25);
  EXPECT_NEAR(bar().fillAmount, 0.25f, 0.05f);
  EXPECT_TRUE(at("Main Camera").activeSelf()) << "no takeover before a full second";
}

TEST_F(PassengerStopsTest, AFullBarParksEveryBusSquareInTheBayAndHandsTheSceneToTheStop) {
  driveIn();
  // One second fills the bar, and the extra tenth leaves room for the frame of entry and the
  // takeover.
  seconds(1.1);
  // Buses 2 to 4 are inactive and never entered the bay, yet the stop must move them as well.
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    const engine::Transform& t = at("Cars/Bus" + std::to_string(n)).transform();
    EXPECT_NEAR(t.position().x, 10, 1e-3f);
    EXPECT_NEAR(t.position().z, 20, 1e-3f);
    EXPECT_NEAR(t.position().y, 0.5f + static_cast<float>(n), 0.01f) << "each keeps its height";
    EXPECT_NEAR(t.eulerAngles().y, 90, 0.01f);
    EXPECT_TRUE(t.gameObject().GetComponent<engine::Rigidbody>()->isKinematic);
  }
  EXPECT_FALSE(at("Main Camera").activeSelf());
  EXPECT_TRUE(at("Stop1/StopCamera").activeSelf());
  EXPECT_TRUE(at("Canvas/Door").activeSelf());
  EXPECT_FALSE(at("Stop1/Marker").activeSelf());
  EXPECT_FALSE(at("Stop1/arrow").activeSelf());
  EXPECT_EQ(bar().fillAmount, 0);
  // A pedal press clears the flag on the bus; the stop keeps it parked.
  bus1().gameObject().GetComponent<engine::Rigidbody>()->isKinematic = false;
  // A single frame is allowed, so the stop has to restore the flag on its next update and not just
  // once at the takeover.
  frames(1);
  EXPECT_TRUE(bus1().gameObject().GetComponent<engine::Rigidbody>()->isKinematic);
  // The bar does not run again while the stop has the bus.
  seconds(2);
  EXPECT_EQ(bar().fillAmount, 0);
  // A parked bus alone does not start the boarding; the passenger waits for the door button.
  EXPECT_FALSE(at("Stop1/Characters/Passenger").GetComponent<engine::PathFollower>()->walking);
}

TEST_F(PassengerStopsTest, ThePassengerBoardsAndTheNextStopStartsAfresh) {
  driveIn();
  seconds(1.1);
  // The click takes the real route, through the button's onClick entry that names Stop1. It is
  // only queued here, and the next frame delivers it.
  world.queuePointer({engine::PointerEvent::Click, &at("Canvas/Door"), {0, 0}, {0, 0}});
  frames(1);
  EXPECT_FALSE(at("Canvas/Door").activeSelf());
  EXPECT_TRUE(at("Stop1/Characters/Passenger").GetComponent<engine::Animator>()->GetBool("walk"));
  // The stop is destroyed further down, so it is held by a reference that can still be asked
  // whether its object exists; a plain pointer could not tell. The walk takes 2.2 / 1.4, about 1.6
  // s, so the 2.5 s that follow leave some 0.9 s for the hand-back.
  engine::ObjectRef first = &at("Stop1");
  // 2.2 m to the door at 1.4 m/s, then the end point has it.
  seconds(2.5);
  EXPECT_FALSE(first.valid()) << "the finished stop is gone";
  EXPECT_TRUE(at("Main Camera").activeSelf());
  // The bus must be released along with the camera, or it would stay fixed in the finished bay.
  EXPECT_FALSE(bus1().gameObject().GetComponent<engine::Rigidbody>()->isKinematic);
  EXPECT_TRUE(at("Stop2").activeSelf());
  EXPECT_EQ(ParkingPositionScript::PassengerCount, 0) << "the next stop starts from 0";
  // A passenger who turns up late at a finished count changes nothing.
  ParkingPositionScript::PassengerCount = 2;
  // Done is what Stop2 hands over to. The bus was never driven to x = 60, so if the count alone
  // could finish a stop, Done would now be active.
  frames(2);
  EXPECT_FALSE(at("Done").activeSelf());
  EXPECT_TRUE(at("Stop2").activeSelf());
}

}  // namespace
